/*
 * Checks that a file name's extension selects its MIME type, first from a mime.types table, then
 * from the built-in one, with application/octet-stream when neither knows it. The first test
 * writes its own table to control the answers; the second calls without a path.
 */
#include "net/mime_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/export/external_tools.h"

TEST(MimeTypes, LooksUpTheTableThenTheBuiltInTypes) {
  ScratchDir dir;
  const std::string table = dir.Path() + "mime.types";
  // The temporary stream closes the file at the end of this statement, before the first lookup
  // reads it.
  std::ofstream(table) << "# comment pdf\n"
                          "application/x-ours\tours  OURS2\n"
                          "\n"
                          "image/x-pic pic\n"
                          "application/pdf-alt pdf\n";
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"offer.ours", "application/x-ours"},
      {"C:\\dir\\OFFER.OURS2", "application/x-ours"},  // any case, any folder spelling
      {"a.b/c.pic", "image/x-pic"},
      {"offer.pdf", "application/pdf-alt"},  // the system's table comes first
      {"photo.JPG", "image/jpeg"},           // the built-in table fills gaps
      {"noextension", "application/octet-stream"},
      {"dir.d/noextension", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
      {"unknown.zzq", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(MimeTypeOfFile(c.name, table), c.type) << c.name;

  // Without a readable table the built-in one answers.
  EXPECT_EQ(MimeTypeOfFile("offer.pdf", dir.Path() + "missing"), "application/pdf");
  // Only the written table knows "ours", so this also shows that nothing from the earlier lookups
  // is carried over.
  EXPECT_EQ(MimeTypeOfFile("x.ours", dir.Path() + "missing"), "application/octet-stream");
}

TEST(MimeTypes, SystemTableKnowsCommonTypes) {
  EXPECT_EQ(MimeTypeOfFile("cennab.pdf"), "application/pdf");
  EXPECT_EQ(MimeTypeOfFile("nabidka.XLS"), "application/vnd.ms-excel");
  EXPECT_EQ(MimeTypeOfFile("setupmxv.eee"), "application/octet-stream");
}
