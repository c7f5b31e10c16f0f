#pragma once
// Making skin files for the tests: the item data of "SKINDATA.SK2" (a chain
// of 77-byte records) built here, archived by independent tools (Info-ZIP
// zip, Python's zipfile) and then given the skin file's signature "SK".

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The item data of a skin file: a 24-byte header, the records in order
// (each pointing at the next), an end record and the items' data.
class SkinItems {
 public:
  SkinItems& Int(const std::string& name, std::int32_t value);
  SkinItems& Byte(const std::string& name, std::uint8_t value);
  SkinItems& Text(const std::string& name, const std::string& value);
  SkinItems& Picture(const std::string& name, const Bytes& file);
  // A record of any kind with its data as given.
  SkinItems& Record(const std::string& name, std::uint8_t kind, const Bytes& data);
  // The name of the end record (its item is never loaded).
  SkinItems& EndName(const std::string& name);

  Bytes Build() const;
  // Offsets within the built data, for tests that damage it.
  static constexpr std::size_t kHeaderSize = 24;
  static constexpr std::size_t kRecordSize = 77;
  std::size_t RecordOffset(std::size_t index) const { return kHeaderSize + index * kRecordSize; }

 private:
  struct Item {
    std::string name;
    std::uint8_t kind;
    Bytes data;
  };
  std::vector<Item> items_;
  std::string endName_;
};

void PutU32(Bytes& b, std::size_t at, std::uint32_t v);
std::uint32_t GetU32(const Bytes& b, std::size_t at);
std::uint16_t GetU16(const Bytes& b, std::size_t at);

Bytes ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const Bytes& data);

// Turns a ZIP archive file into a skin file: "PK" becomes "SK".
void MarkAsSkin(const std::string& fileName);

// Archives one file under the name "SKINDATA.SK2" with Info-ZIP zip:
// `options` such as "-0", "-9", "-P secret". Returns the zip's status.
int ZipWithInfoZip(const std::string& itemFile, const std::string& archive,
                   const std::string& options);

// Archives made by Python's zipfile, collected and made in one run of the
// interpreter (its start is slow): each job archives a file under an entry
// name, stored or deflated at a level, with an optional archive comment.
// Password probes ask Python whether a password passes the check byte of
// an encrypted entry.
class PythonZip {
 public:
  void Archive(const std::string& input, const std::string& output, const std::string& entryName,
               bool deflated, int level, const std::string& comment = "");
  // Returns the probe's number for Accepted().
  int ProbePassword(const std::string& archive, const std::string& password);
  // Runs the collected jobs; false (with the output in `error`) when
  // Python failed.
  bool Run(const std::string& scratchDir, std::string& error);
  bool Accepted(int probe) const { return accepted_.at(static_cast<std::size_t>(probe)); }

 private:
  std::string script_;
  std::vector<bool> accepted_;
  int probes_ = 0;
};

// The block type (0 stored, 1 fixed, 2 dynamic codes) of the first deflate
// block of the archive's first entry (unencrypted).
int FirstBlockType(const Bytes& archive);

// A raw deflate stream written bit by bit, least significant bit first;
// Huffman codes are given most significant bit first, as RFC 1951 writes
// them.
class DeflateBits {
 public:
  DeflateBits& Bits(std::uint32_t value, int count);
  DeflateBits& Code(std::uint32_t code, int length);
  // A symbol of the fixed literal/length code.
  DeflateBits& FixedLiteral(int symbol);
  // A distance code of the fixed code (5 bits).
  DeflateBits& FixedDistance(int code) { return Code(static_cast<std::uint32_t>(code), 5); }
  Bytes Finish() const;

 private:
  Bytes bytes_;
  int bit_ = 0;
};
