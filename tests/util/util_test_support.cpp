/*
 * Gives the utility tests one headless screen and application, and helpers for temporary folders,
 * raw file bytes, the message loop and ini files. The environment is added while static objects
 * are initialised, so linking this code in is enough: GoogleTest calls its SetUp before the first
 * test and its TearDown after the last.
 */
#include "tests/util/util_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/gui/application.h"
#include "platform/gui/headless_backend.h"
#include "platform/rtl/code_page.h"

namespace {

// One screen of 1024 by 768 pixels and one application for the whole run;
// the application's main form is a plain form that tests leave hidden.
class UtilEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
    app_ = new TApplication(nullptr);
    app_->Initialize();
    TForm* main = nullptr;
    app_->CreateForm(main);
    main->SetName("MainForm");
  }
  void TearDown() override { delete app_; }

 private:
  TApplication* app_ = nullptr;
};

// The variable exists only so that its initialiser runs. GoogleTest owns the environment and
// deletes it itself.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new UtilEnvironment);

}  // namespace

TTempFolder::TTempFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/util-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
  // writable buffer.
  char* made = mkdtemp(pattern.data());
  path_ = std::string(made ? made : "/tmp") + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code ec;
  // The overload with an error code reports failure without throwing, as a destructor must not
  // throw.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void PumpMessages() {
  if (Application) Application->ProcessMessages();
}

std::vector<std::vector<std::string>> ConfigParserEntries(const std::string& path) {
  static const char* kScript =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None, strict=True)\n"
      "p.optionxform = str\n"
      "with open(sys.argv[1], encoding='utf-8') as f:\n"
      "    p.read_file(f)\n"
      "for s in p.sections():\n"
      "    for k, v in p.items(s):\n"
      "        sys.stdout.write(s + '\\t' + k + '\\t' + v + '\\n')\n";
  std::string script = path + ".read.py";
  // The script lies beside the ini file under a name derived from it and is removed after the run.
  WriteBytes(script, kScript);
  std::vector<std::vector<std::string>> out;
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  FILE* p = popen((std::string(python) + " '" + script + "' '" + path + "'").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "python3 cannot be run";
    return out;
  }
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  // The output has been read to its end before the pipe is closed. An uncaught Python exception,
  // such as one for a key given twice, makes the exit status non-zero and fails the test here.
  EXPECT_EQ(pclose(p), 0) << "configparser refused " << path << ":\n" << text;
  std::remove(script.c_str());
  std::istringstream lines(Utf8ToCp1250(text));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0, tab;
    // Only the first two tabs separate fields, so a value keeps its own: section, key and
    // "a<tab>b" remain three fields.
    while ((tab = line.find('\t', start)) != std::string::npos && fields.size() < 2) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    fields.push_back(line.substr(start));
    out.push_back(fields);
  }
  return out;
}
