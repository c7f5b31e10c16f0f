#pragma once
// What the utility tests share: a private folder per test, files read and
// written as the user sees them, the message loop, and Python's reading of
// an ini file as an independent reader.

#include <string>
#include <utility>
#include <vector>

// A new empty folder under the temporary folder, removed with its content.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // The folder with a trailing "/".
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// A file's bytes as they are on disk.
std::string ReadBytes(const std::string& path);
// Writes UTF-8 bytes (a test's cp1250 text goes through Cp1250ToUtf8).
void WriteBytes(const std::string& path, const std::string& bytes);

// Handles what the loop has queued now (posted notes included).
void PumpMessages();

// Every "section, key, value" of an ini file as Python's configparser reads
// it (interpolation off, strict, key case kept), in file order, the texts
// in cp1250. Fails the test when Python cannot read the file.
std::vector<std::vector<std::string>> ConfigParserEntries(const std::string& path);
