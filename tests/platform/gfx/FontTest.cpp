// Font files are outside input: a damaged one must be refused before stb_truetype reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the file in binary mode, byte for byte. A file that cannot be opened gives an empty
// string, so the size check in the first test also catches a missing font before anything is cut
// from it.
std::string Bytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Valid(const std::string& data, std::string* why) {
  return eng::Font::ValidateData(reinterpret_cast<const unsigned char*>(data.data()), data.size(), why);
}

// Big-endian patch of a 32-bit field.
std::string Put32(std::string data, std::size_t at, std::uint32_t v) {
  // The highest byte goes first: i = 0 shifts by 24, i = 3 by 0, so 0x74746366 is written as the
  // letters "ttcf".
  for (int i = 0; i < 4; ++i) data[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  return data;
}

TEST(FontFileTest, DamagedFontDataIsRefusedWithAReason) {
  const std::string good = Bytes(kDejaVu);
  ASSERT_GT(good.size(), 100000u) << "DejaVu Sans is part of the build's dependencies";
  std::string why;
  EXPECT_TRUE(Valid(good, &why)) << why;
  struct Case {
    const char* what;
    std::string data;
  };
  // An sfnt header takes 12 bytes and a table record 16. So 11 bytes stop inside the header, 40
  // stop inside the second record (28 to 44), and 12 + 8 is the offset field of the first record.
  const Case cases[] = {
      {"zero bytes", ""},
      {"a header only", good.substr(0, 11)},
      {"cut inside the table directory", good.substr(0, 40)},
      {"cut after the directory", good.substr(0, 1000)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut one byte short", good.substr(0, good.size() - 1)},
      {"not a font", std::string(5000, 'x')},
      {"a collection pointing past its end", Put32(Put32(Put32(std::string(64, '\0'), 0, 0x74746366u), 8, 1), 12, 0x7fffffffu)},
      {"a table offset past the end", Put32(good, 12 + 8, 0xfffffff0u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, or a reason left by the previous one would satisfy the check below.
    why.clear();
    EXPECT_FALSE(Valid(c.data, &why));
    EXPECT_FALSE(why.empty());
  }
  // The reason pointer may be null: the refusal must not depend on having somewhere to write it.
  EXPECT_FALSE(eng::Font::ValidateData(nullptr, 0, nullptr));
}

TEST(FontFileTest, TheFirstUsableFileIsTakenAndEachRefusedOneLogged) {
  const cwtest::TempDir dir("fonts");
  const std::string good = Bytes(kDejaVu);
  // The temporary stream creates the file and closes it at once, leaving zero bytes.
  std::ofstream(dir / "empty.ttf", std::ios::binary);
  std::ofstream(dir / "cut.ttf", std::ios::binary) << good.substr(0, good.size() / 3);
  eng::log::LogCapture log;
  EXPECT_EQ(eng::Font::FirstUsableFile({(dir / "absent.ttf").string(), (dir / "empty.ttf").string(), (dir / "cut.ttf").string(), kDejaVu}),
            kDejaVu);
  const auto errors = log.Messages(eng::log::Level::Error);
  ASSERT_EQ(errors.size(), 2u);  // a missing file is simply not installed: no error
  EXPECT_NE(errors[0].find("empty.ttf"), std::string::npos);
  EXPECT_NE(errors[1].find("cut.ttf"), std::string::npos);
  // With no usable file in the list the answer is an empty string.
  EXPECT_EQ(eng::Font::FirstUsableFile({(dir / "empty.ttf").string()}), "");
}

}  // namespace
