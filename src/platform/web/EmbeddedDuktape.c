/* The page script engine: Duktape, built from the source that its Debian package ships, with
 * the executor's interrupt check switched on. The prebuilt library leaves that check out, and
 * without it a page's endless loop would hold the main loop for ever. The check calls
 * portal_web_script_interrupted() every few hundred thousand instructions; ScriptEngine
 * answers it from its time and instruction limits. Only defines are added here; the
 * engine's source is compiled as shipped. */
#if defined(__has_include) && __has_include("/usr/share/duktape/duktape.c")

/* The engine's own build settings (platform detection, feature macros) as its source expects. */
#define DUK_COMPILING_DUKTAPE
#include "/usr/share/duktape/duk_config.h"

/* duk_config.h leaves both off; switch them on before the engine's source is compiled. */
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) portal_web_script_interrupted(udata)
extern int portal_web_script_interrupted(void* udata);

/* The check above runs between bytecode instructions only; a built-in such as a regular
 * expression's backtracking matcher runs no bytecode however long it takes. The engine's
 * native stack check is called on every native call and every step of that matcher that
 * can backtrack, inside duk_native_stack_check(duk_hthread *thr): the time check rides on
 * it (a RangeError there unwinds the same way). */
#define DUK_USE_NATIVE_STACK_CHECK() portal_web_script_deadline_passed(thr->heap->heap_udata)
extern int portal_web_script_deadline_passed(void* udata);

/* A garbage collection runs no bytecode and checks no time. Marking recurses this deep
 * before it leaves an object for a later scan of the whole heap, and a page can build a
 * chain of objects that needs one such scan per this many links: a chain of N links costs
 * N * N / limit. At 256 (the shipped value) one collection of a 120 000-link chain (16 MB)
 * took 1.0 s of processor time and of a 60 000-link one 120 ms; at 4096 they take 70 ms and
 * 13 ms, and the marking needs less than 512 KB of stack (16384 would need over 1 MB). */
#undef DUK_USE_MARK_AND_SWEEP_RECLIMIT
#define DUK_USE_MARK_AND_SWEEP_RECLIMIT 4096

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wclobbered"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "/usr/share/duktape/duktape.c"
#pragma GCC diagnostic pop

int portal_web_script_guard_available(void) { return 1; }

/* Every allocation the engine cannot get sets off up to ten collections before it gives
 * up, and a page past its deadline gets none: once the run's time is spent, collection
 * is held back until the run has ended, so that the run unwinds at once. Only possible
 * outside a collection (a collection resets the count it runs under); the caller tries
 * again at its next refused allocation. Returns whether collection is now held. */
int portal_web_script_hold_collection(void* ctx) {
	duk_heap* heap = ((duk_hthread*) ctx)->heap;
	if (heap->ms_running != 0) return 0;
	heap->ms_prevent_count++;
	return 1;
}

/* Ends a hold that portal_web_script_hold_collection() began, outside the engine. */
void portal_web_script_release_collection(void* ctx) {
	duk_heap* heap = ((duk_hthread*) ctx)->heap;
	if (heap->ms_prevent_count > 0) heap->ms_prevent_count--;
}

#else

/* Only the prebuilt library is at hand: scripts run without the runaway guard. */
int portal_web_script_guard_available(void) { return 0; }
int portal_web_script_hold_collection(void* ctx) { (void) ctx; return 0; }
void portal_web_script_release_collection(void* ctx) { (void) ctx; }

#endif
