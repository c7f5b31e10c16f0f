#pragma once
// Attached files of a mail message. An item holds the file's name, its raw
// bytes (Body) and the coded text lines that carry it in a message
// (EncodedLines). For sending, EncodeBase64 codes a file on disk; for a
// received part, DecodeBase64 or UUDecode turn coded lines into Body, which
// SaveToFile writes out. Coding goes through a temporary file of its own
// (unique name, owner-only) and handles waiting window messages between
// blocks, so the user interface stays alive and CancelEncoding can stop an
// encoding.
// Thread rule: an item and its collection belong to one thread at a time.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/classes.h"

class TMemoryStream;
class TStringList;

class TAttachedFile : public TObject {
 public:
  TAttachedFile();
  ~TAttachedFile() override;

  // The file name without folder; for a received part, the cleaned name the
  // message gives.
  std::string FileName;
  // The full path of the file on disk, for sending.
  std::string FilePath;
  // The content type found for the file's extension.
  std::string ContentType;
  // Set while EncodeBase64 runs (from a handler of a window message) to
  // stop it.
  bool CancelEncoding = false;

  // The coded lines (owned).
  TStringList* EncodedLines() const { return encodedLines_.get(); }
  // The raw bytes (owned); null until something filled them.
  TMemoryStream* Body() const { return body_.get(); }
  // Body moved to its start (null when there is none).
  TMemoryStream* GetBody();
  // Replaces Body with these bytes.
  void SetBody(std::string_view Bytes);

  // Writes the whole of Body to the file (a new file in the target's place,
  // complete or not at all). EMimeError "AttachedFile.Body = nil" when
  // there is no body; file errors as EFCreateError / EWriteError.
  void SaveToFile(const std::string& AFileName) const;

  // Codes the file FilePath into Base64 lines of 76 characters in
  // EncodedLines and loads Body with the file's bytes. A cancelled encoding
  // changes neither. File errors raise EFOpenError and the like.
  void EncodeBase64();
  // Fills Body from the Base64 text in EncodedLines.
  void DecodeBase64();
  // Fills Body from the uuencoded lines in EncodedLines: the first line (the
  // "begin" line) is skipped, decoding stops at an "end" line, a line of a
  // single grave accent or the last line. A character outside the uuencode
  // alphabet raises EMimeError "Oops..." and Body stays as it was.
  void UUDecode();

  // The same two decoders over lines held elsewhere (the message parser
  // decodes its parts in place, without copying them into EncodedLines).
  void DecodeBase64(std::span<const std::string_view> Lines);
  void UUDecode(std::span<const std::string_view> Lines);

 private:
  std::unique_ptr<TStringList> encodedLines_;
  std::unique_ptr<TMemoryStream> body_;
};

class TAttachedFiles : public TPersistent {
 public:
  TAttachedFiles();
  ~TAttachedFiles() override;

  // A new item for the file at Path: FileName its name part, FilePath the
  // path, ContentType the type of its extension (MimeTypeOfFile).
  TAttachedFile* Add(const std::string& Path);
  int Count() const { return static_cast<int>(items_.size()); }
  // The item at Index; EListError "List index out of bounds (%d)" outside.
  TAttachedFile* GetItem(int Index) const;
  TAttachedFile* operator[](int Index) const { return GetItem(Index); }
  void Delete(int Index);
  void Clear();

 private:
  std::vector<std::unique_ptr<TAttachedFile>> items_;
};

// A file name received in a message made safe to save in a folder: the
// characters \ / : * ? " < > | and control characters are removed and
// blanks at either end trimmed; a name that is left empty or holds only dots
// ("." or "..") becomes "attachment".
std::string CleanFileName(std::string_view Name);
