#pragma once
// The archive of a skin file (".sk2"): a ZIP-style archive whose first two
// bytes read "SK" instead of "PK". An entry is found through the central
// directory (names compared without regard to letter case), may be
// protected with the traditional PKWARE encryption keyed by a password, and
// holds a deflate stream (or the bytes as they are, when it is stored).
//
// Every length, offset and size taken from the archive is checked against
// the data before it is used; a damaged or forged archive gives the failure
// result, never a read outside the data. The deflate decoding is zlib's
// (raw stream); the archive layout, the record walk, the decryption and all
// checks are ours.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Results of extracting an entry.
constexpr int zeExtracted = 0;
// Not a skin archive, no such entry, damaged data or a read error.
constexpr int zeFailed = 1;
// The entry is encrypted and the password is empty or wrong.
constexpr int zeBadPassword = 2;

// Entries larger than this once decompressed are refused (a few bytes of
// deflate data can claim gigabytes).
constexpr std::size_t kMaxSkinEntrySize = std::size_t{256} << 20;

// Extracts entry `EntryName` of the archive held in memory into `Data`.
int ExtractZipEntryData(const std::uint8_t* Archive, std::size_t Size, std::string_view EntryName,
                        std::string_view Password, std::vector<std::uint8_t>& Data);

// Extracts entry `EntryName` of the archive file into the file `TargetName`
// (created or replaced only when the entry was extracted). File names are
// system paths.
int ExtractZipEntry(const std::string& ArchiveName, const std::string& EntryName,
                    const std::string& TargetName, const std::string& Password);

// The whole archive file, or false when it cannot be read (missing, a
// folder, or larger than kMaxSkinEntrySize).
bool ReadSkinArchive(const std::string& FileName, std::vector<std::uint8_t>& Data);
