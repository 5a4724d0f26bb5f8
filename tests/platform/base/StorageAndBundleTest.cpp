/*
 * Tests the storage and resource helpers: user defaults kept in a JSON file, property lists read
 * from and written as XML, the bundle's resources and short version, the standard folders under
 * the home folder, and whole-file reads. Values are read back through fresh objects to show what
 * reached the disk. Damaged, too deep or non-UTF-8 input must give an empty result or an error,
 * and a later write must still land.
 */
#include <filesystem>
#include <fstream>

#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class StorageAndBundleTest : public testsupport::PortalTest {};

TEST_F(StorageAndBundleTest, UserDefaultsSurviveARestart) {
  auto file = home() / "defaults.json";
  {
    // The block ends this object before the next one opens the file, so the values must already be
    // on disk by then.
    base::UserDefaults defaults(file);
    defaults.setObject("version", "2.0.2");
    // A value can be a whole JSON object; objectForKey returns it and indexing reads one member.
    defaults.setObject("configCacheKey", {{"appid", "12"}, {"host", "http://other/"}});
  }
  base::UserDefaults again(file);
  EXPECT_EQ(again.stringForKey("version"), "2.0.2");
  EXPECT_EQ(again.objectForKey("configCacheKey")["appid"], "12");
  // A key never set reads as a null JSON value, not as an error.
  EXPECT_TRUE(again.objectForKey("missing").is_null());
  // The file must be readable by its owner only, with no group or other permission bits.
  auto perms = fs::status(file).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(StorageAndBundleTest, UnreadableDefaultsStartEmptyWithoutLosingTheNextWrite) {
  auto file = home() / "defaults.json";
  // Text that is not JSON makes the defaults start empty, and the next setObject must still write
  // a file that a fresh object reads.
  std::ofstream(file) << "{not json";
  base::UserDefaults defaults(file);
  EXPECT_TRUE(defaults.objectForKey("version").is_null());
  defaults.setObject("version", "1");
  base::UserDefaults again(file);
  EXPECT_EQ(again.stringForKey("version"), "1");
}

// A file nested 200 000 levels deep once overflowed the stack while it was read.
TEST_F(StorageAndBundleTest, DeeplyNestedDefaultsStartEmpty) {
  auto file = home() / "defaults.json";
  // The value of k opens 200 000 arrays, far past the 512 levels named in the log line, so k reads
  // as null and a later write still works.
  std::ofstream(file) << "{\"k\":" << std::string(200000, '[') << std::string(200000, ']') << "}";
  base::log::Capture log;
  base::UserDefaults defaults(file);
  EXPECT_TRUE(defaults.objectForKey("k").is_null());
  EXPECT_TRUE(log.contains("nests deeper than 512 levels")) << log.joined();
  defaults.setObject("version", "1");
  EXPECT_EQ(base::UserDefaults(file).stringForKey("version"), "1");
}

TEST_F(StorageAndBundleTest, DefaultsKeepTextThatIsNotUtf8AsReplacementCharacters) {
  auto file = home() / "defaults.json";
  base::UserDefaults defaults(file);
  // A 0xFF byte is not valid UTF-8; it is stored as U+FFFD, so the value comes back changed rather
  // than the save failing.
  defaults.setObject("version", "2.0\xFF");
  EXPECT_EQ(base::UserDefaults(file).stringForKey("version"), "2.0\uFFFD");
}

TEST_F(StorageAndBundleTest, StandardDefaultsFollowTheHomeFolder) {
  base::UserDefaults::standard().setObject("k", "v");
  EXPECT_TRUE(fs::exists(base::Directories::preferences() / "defaults.json"));
  testsupport::TempDir other;
  // After setHome, standard() must use the new home's preferences file, so the key set before is
  // absent.
  base::Directories::setHome(other.path());
  EXPECT_TRUE(base::UserDefaults::standard().objectForKey("k").is_null());
}

TEST_F(StorageAndBundleTest, PropertyListTypes) {
  // One dict holds every kind the parser maps to JSON: string, integer, real, true, false, array
  // and nested dict.
  auto v = base::plist::parse(R"(<?xml version="1.0"?><plist version="1.0"><dict>
    <key>s</key><string>text</string><key>i</key><integer>-42</integer>
    <key>r</key><real>1.5</real><key>t</key><true/><key>f</key><false/>
    <key>a</key><array><string>x</string><integer>1</integer></array>
    <key>d</key><dict><key>k</key><string>v</string></dict></dict></plist>)");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["s"], "text");
  EXPECT_EQ((*v)["i"], -42);
  EXPECT_DOUBLE_EQ((*v)["r"].get<double>(), 1.5);
  EXPECT_EQ((*v)["t"], true);
  EXPECT_EQ((*v)["f"], false);
  EXPECT_EQ((*v)["a"], nlohmann::json::array({"x", 1}));
  EXPECT_EQ((*v)["d"]["k"], "v");
  // Writing the value and parsing it again must give an equal value, so no kind is lost on the
  // way.
  auto round = base::plist::parse(base::plist::write(*v));
  ASSERT_TRUE(round);
  EXPECT_EQ(*round, *v);
}

TEST_F(StorageAndBundleTest, BrokenPropertyListsGiveAnError) {
  // A key with no value, an integer that is not a number, unclosed XML and an unknown element must
  // each fail with a message in error.
  for (const char* text : {"<plist><dict><key>a</key></dict></plist>", "<plist><integer>x1</integer></plist>",
                           "not xml at all <", "<plist><bogus/></plist>"}) {
    std::string error;
    EXPECT_FALSE(base::plist::parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(StorageAndBundleTest, DeeplyNestedPropertyListsGiveAnError) {
  for (const char* element : {"array", "dict"}) {
    SCOPED_TRACE(element);
    // 40 000 levels of array or of dict go far past the 512-level limit; in a dict each nested
    // value needs a key, so it is added to every opening tag.
    const int depth = 40000;
    std::string open = std::string("<") + element + ">", close = std::string("</") + element + ">";
    if (std::string(element) == "dict") open += "<key>k</key>";
    std::string xml = "<plist>";
    for (int i = 0; i < depth; ++i) xml += open;
    xml += "<string>x</string>";
    for (int i = 0; i < depth; ++i) xml += close;
    xml += "</plist>";
    std::string error;
    EXPECT_FALSE(base::plist::parse(xml, &error));
    EXPECT_NE(error.find("nests deeper than 512 levels"), std::string::npos) << error;
  }
  // A reasonable nesting still reads.
  std::string xml = "<plist>";
  // 100 levels stay within the limit.
  for (int i = 0; i < 100; ++i) xml += "<array>";
  for (int i = 0; i < 100; ++i) xml += "</array>";
  xml += "</plist>";
  EXPECT_TRUE(base::plist::parse(xml));
}

// Nothing checks that a property list's text is UTF-8; what is read from it is, so that it can
// be stored and compared (the short version goes into the user defaults).
TEST_F(StorageAndBundleTest, PropertyListTextThatIsNotUtf8IsRepaired) {
  // The key and the string both hold bytes that are not UTF-8, so the value is looked up under the
  // repaired key.
  auto v = base::plist::parse("<plist><dict><key>v\xFE</key><string>2.0\xFF</string></dict></plist>");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["v\uFFFD"], "2.0\uFFFD");
}

TEST_F(StorageAndBundleTest, BundleReadsResourcesAndTheShortVersion) {
  auto& bundle = base::Bundle::main();
  EXPECT_EQ(bundle.shortVersionString(), "2.0.2");
  auto config = bundle.propertyList("AppConfig");
  ASSERT_TRUE(config);
  EXPECT_TRUE((*config)["share"]["wx"].contains("kWXAppID"));
  // A name that climbs out of the resources with .. gets no path, and a resource that does not
  // exist gives no property list.
  EXPECT_FALSE(bundle.pathForResource("../CMakeLists", "txt"));
  EXPECT_FALSE(bundle.propertyList("NoSuchResource"));

  auto replacement = home() / "Other.plist";
  std::ofstream(replacement) << base::plist::write({{"appid", "9"}});
  // overrideResource points one name and type at another file, and propertyList then reads that
  // file.
  bundle.overrideResource("AppConfig", "plist", replacement);
  EXPECT_EQ((*bundle.propertyList("AppConfig"))["appid"], "9");
}

// Property lists are asked for many times; every answer still follows the file as it is now.
TEST_F(StorageAndBundleTest, PropertyListsFollowEveryRewriteOfTheirFile) {
  // A bundle rooted at the test home finds Settings.plist there.
  base::Bundle bundle(home());
  const fs::path file = home() / "Settings.plist";
  auto rewrite = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };

  rewrite(base::plist::write({{"root", "8900"}}));
  ASSERT_TRUE(bundle.propertyList("Settings"));
  EXPECT_EQ((*bundle.propertyList("Settings"))["root"], "8900");
  // Same size, written within the same clock tick: only the bytes tell the two apart.
  rewrite(base::plist::write({{"root", "2000"}}));
  EXPECT_EQ((*bundle.propertyList("Settings"))["root"], "2000");
  // A broken rewrite gives nothing rather than the last good value.
  rewrite("<plist><dict><key>root</key>");
  EXPECT_FALSE(bundle.propertyList("Settings"));
  rewrite(base::plist::write({{"root", "8900"}}));
  EXPECT_EQ((*bundle.propertyList("Settings"))["root"], "8900");
  // Once the file is gone, the resource gives nothing again.
  fs::remove(file);
  EXPECT_FALSE(bundle.propertyList("Settings"));
}

TEST_F(StorageAndBundleTest, DirectoriesLiveUnderTheHome) {
  EXPECT_EQ(*base::Directories::documents(), home() / "Documents");
  EXPECT_EQ(base::Directories::caches(), home() / "Library" / "Caches");
  EXPECT_TRUE(fs::is_directory(base::Directories::temporary()));
  // Switching documents off makes documents() give no path at all.
  base::Directories::setDocumentsAvailable(false);
  EXPECT_FALSE(base::Directories::documents());
}

}  // namespace

TEST_F(StorageAndBundleTest, ReadFileGivesEveryByteOrNothing) {
  // Six bytes with a NUL, CR LF and a 0xFF byte, any of which a text read or a C string could
  // alter or cut short.
  std::string binary("a\0b\r\n\xff", 6);
  std::string large;
  // Appends counted numbers until the text passes 100 000 bytes.
  for (int i = 0; large.size() < 100000; ++i) large += std::to_string(i) + ",";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"binary", binary}, {"large", large}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = home() / c.name;
    // Each case must read back byte for byte, the empty file as an empty string rather than as
    // nothing.
    ASSERT_TRUE(base::writeFileAtomically(file, c.bytes));
    EXPECT_EQ(base::readFile(file), c.bytes);
  }
  // A missing path and a folder both give std::nullopt.
  EXPECT_EQ(base::readFile(home() / "missing"), std::nullopt);
  EXPECT_EQ(base::readFile(home()), std::nullopt);  // a folder is no file
}
