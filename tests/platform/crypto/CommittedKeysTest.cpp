// No private key lies in the source tree: not as PEM, not as the Base64 body of one inside
// JSON seeds or fixtures, not with its line breaks escaped. Tests and seeds that need a key
// make one at run time.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/Rsa.h"

namespace {

namespace fs = std::filesystem;

// Whether OpenSSL reads the text as a private key (of any algorithm).
bool readsAsPrivateKey(const std::string& pem) {
  return crypto::rsaSha1Sign(pem, "probe").error != crypto::RsaSignError::keyUnreadable;
}

bool isBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// The private keys in one file's text, by where they start.
std::vector<std::string> keysIn(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
    text.replace(at, 2, "\n");
  std::vector<std::string> found;
  for (std::size_t at = text.find("-----BEGIN "); at != std::string::npos; at = text.find("-----BEGIN ", at + 1)) {
    std::size_t end = text.find("-----END ", at);
    if (end == std::string::npos) break;
    end = text.find("-----", end + 9);
    if (end == std::string::npos) break;
    if (readsAsPrivateKey(text.substr(at, end + 5 - at))) found.push_back(text.substr(at, 40));
  }
  // A bare Base64 body, as a JSON field carries one: long enough for the smallest RSA key.
  constexpr std::size_t kShortestBody = 200;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && isBase64(text[end])) ++end;
    if (end - i >= kShortestBody) {
      const std::string body = text.substr(i, end - i);
      for (const char* label : {"PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY"}) {
        std::string pem = std::string("-----BEGIN ") + label + "-----\n";
        for (std::size_t k = 0; k < body.size(); k += 64) pem += body.substr(k, 64) + "\n";
        pem += std::string("-----END ") + label + "-----\n";
        if (readsAsPrivateKey(pem)) {
          found.push_back(body.substr(0, 40));
          break;
        }
      }
    }
    i = end + 1;
  }
  return found;
}

TEST(CommittedKeysTest, TheProbeFindsAKeyInEveryFormItCanBeCommittedIn) {
  auto pair = crypto::rsaGenerateKeyPair(1024);
  ASSERT_TRUE(pair);
  std::string body;  // the PEM's Base64 lines joined
  std::istringstream lines(pair->privatePem);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("-----", 0) != 0) body += line;
  std::string escaped = pair->privatePem;
  for (std::size_t at = escaped.find('\n'); at != std::string::npos; at = escaped.find('\n', at + 2))
    escaped.replace(at, 1, "\\n");
  EXPECT_EQ(keysIn("x " + pair->privatePem + " y").size(), 1u);
  EXPECT_EQ(keysIn(R"({"privatekey": ")" + body + R"("})").size(), 1u);
  EXPECT_EQ(keysIn(R"({"pem": ")" + escaped + R"("})").size(), 1u);
  EXPECT_TRUE(keysIn(pair->publicPem).empty());
  EXPECT_TRUE(keysIn("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----").empty());
}

TEST(CommittedKeysTest, NoPrivateKeyIsInTheSourceTree) {
  const fs::path root = PORTAL_SOURCE_DIR;
  std::size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Build output and version control are not the tree.
      if (name.rfind('.', 0) == 0 || (it.depth() == 0 && name.rfind("build", 0) == 0)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->file_size() > 4 * 1024 * 1024) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    for (const auto& key : keysIn(text.str())) ADD_FAILURE() << "a private key in " << it->path() << ": " << key;
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
