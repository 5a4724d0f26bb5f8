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

#else

/* Only the prebuilt library is at hand: scripts run without the runaway guard. */
int portal_web_script_guard_available(void) { return 0; }

#endif
