/*
 * Pins the exact bytes that the project writer and the property file builder produce, since tests
 * of the analysis build their input with them. Files are written to a temporary folder and read
 * back raw, so line ends are compared as stored.
 */
#include "generator/analysis/testing/project_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/testing/tests/support.h"

namespace qx::analysis::testing {
namespace {

TEST(ProjectFolder, TextsBecomeCp932WithCrLf) {
  EXPECT_EQ(ProjectText("Form=受注.frm\nTitle=\"x\"\r\nlast"),
            "Form=\x8e\xf3\x92\x8d.frm\r\nTitle=\"x\"\r\nlast");
  EXPECT_THROW(ProjectText("😀"), std::invalid_argument);

  qx::testing::TempFolder temp("qx_project");
  const auto paths = WriteProject(
      temp.path(), {{"Order.vbp", "Type=Exe\n"}, {"forms/FR_A.frm", "VERSION 5.00\n"}});
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], temp / "forms/FR_A.frm");
  EXPECT_EQ(qx::testing::ReadBytes(paths[0]), "Type=Exe\r\n");
  EXPECT_EQ(qx::testing::ReadBytes(paths[1]), "VERSION 5.00\r\n");
}

TEST(ProjectFolder, FrxValuesLieAtTheirOffsetsInTheReadersLayout) {
  const std::string long_text(300, 'x');
  const Frx frx = MakeFrx("FR_A.frx", {{FrxKind::Plain, "ｱ受"},
                                       {FrxKind::Dollar, "ab"},
                                       {FrxKind::Plain, long_text},
                                       {FrxKind::Raw, "\x05z"}});
  // Each offset adds the header and body before it: 1 + 3 bytes give 4, 4 + 2 more give 10, and 3
  // + 300 more give 313, which is 0139 in hexadecimal.
  EXPECT_EQ(frx.offsets, (std::vector<std::uint32_t>{0, 4, 10, 313}));
  EXPECT_EQ(frx.references, (std::vector<std::string>{"\"FR_A.frx\":0000", "$\"FR_A.frx\":0004",
                                                      "\"FR_A.frx\":000A", "\"FR_A.frx\":0139"}));
  // The length is passed explicitly because the zero bytes would otherwise end the literal early.
  EXPECT_EQ(frx.bytes.substr(0, 10), std::string("\x03\xB1\x8e\xf3"
                                                 "\x02\x00\x00\x00"
                                                 "ab",
                                                 10));
  // 300 is 012C in hexadecimal, stored low byte first after the FF mark.
  EXPECT_EQ(frx.bytes.substr(10, 3), std::string("\xFF\x2C\x01", 3));
  EXPECT_EQ(frx.bytes.substr(13, 300), long_text);
  // A raw value gets no header: its own 05 announces five bytes though one follows, as in a file
  // cut short.
  EXPECT_EQ(frx.bytes.substr(313), "\x05z");
}

}  // namespace
}  // namespace qx::analysis::testing
