#pragma once
// `Tsk2SkinFileReader`: reads the items of a skin file (".sk2", see
// skin_archive.h). The archive's entry "SKINDATA.SK2" holds the items as a
// chain of records; each item has a name and is a picture (a complete
// bitmap file), a 32-bit integer, a byte (the switches, 0 or 1) or a text.
// The reader loads every item into memory at once; lookups by name ignore
// letter case and see the first item of a name.
//
// Item data, numbers little-endian: bytes 12..15 give the header length
// (at least 24), bytes 20..23 the offset of the first record. A record is
// 77 bytes at any offset: the name (64 bytes, up to the first zero byte),
// the kind (0 picture, 1 integer, 2 byte, 3 text), the item's data offset
// and size, and the offset of the next record; the record whose next offset
// is 0 ends the chain and is not loaded. Records of other kinds are passed
// over. Every offset and size is checked against the data and a chain that
// comes back to a record it passed fails, and so do pictures that hold more
// than 32 Mi pixels together: a damaged or forged file gives ESkinFileError,
// never a read outside the data, an endless walk or unbounded memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/classes.h"

class TBitmap;

// A skin file that cannot be read: "Failed to read skin file!".
MX_DECLARE_EXCEPTION(ESkinFileError, Exception);

class Tsk2SkinFileReader : public TObject {
 public:
  // Loads the file at once (LoadFromFile); raises ESkinFileError.
  Tsk2SkinFileReader(const std::string& FileName, const std::string& Password);
  Tsk2SkinFileReader();
  ~Tsk2SkinFileReader() override;

  // Replaces the items by those of the file (a system path). A missing or
  // unreadable file, a file that is no skin archive, an archive without
  // "SKINDATA.SK2" or with damaged data raises ESkinFileError "Failed to
  // read skin file!". An encrypted entry with an empty or wrong password is
  // no error: the reader stays empty and Loaded false.
  void LoadFromFile(const std::string& FileName, const std::string& Password);
  // The same for a skin file held in memory.
  void LoadFromData(const std::uint8_t* Data, std::size_t Size, const std::string& Password);

  // True after a complete load.
  bool Loaded() const { return loaded_; }

  // The picture of the first picture item of that name, null when there is
  // none. The reader owns it; it lives until the next load.
  TBitmap* GetBitmap(std::string_view Name) const;
  // The first integer item of that name; -1 when there is none.
  int GetInteger(std::string_view Name) const;
  // The first byte item of that name as a switch (non-zero: true); false
  // when there is none.
  bool GetBool(std::string_view Name) const;
  // The first text item of that name; empty when there is none.
  std::string GetString(std::string_view Name) const;

 private:
  void Clear();
  // Reads the item data of the "SKINDATA.SK2" entry; raises ESkinFileError.
  void ReadItems(const std::vector<std::uint8_t>& data);

  std::vector<std::pair<std::string, std::unique_ptr<TBitmap>>> bitmaps_;
  std::vector<std::pair<std::string, std::int32_t>> integers_;
  std::vector<std::pair<std::string, std::uint8_t>> booleans_;
  std::vector<std::pair<std::string, std::string>> strings_;
  bool loaded_ = false;
};
