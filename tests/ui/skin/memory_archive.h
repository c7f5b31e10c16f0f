#pragma once
// A skin archive made in memory with one entry "SKINDATA.SK2": stored
// (method 0) or deflated (method 8, `data` being a raw deflate stream of
// `size` bytes once inflated). Used where the independent archivers would
// be too slow (fuzzing, benchmarks).

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> MemorySkinArchive(const std::uint8_t* data, std::size_t length,
                                                   std::uint16_t method, std::size_t size) {
  std::vector<std::uint8_t> a;
  auto put16 = [&](std::uint32_t v) {
    a.push_back(static_cast<std::uint8_t>(v));
    a.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const std::string name = "SKINDATA.SK2";
  const auto nameLength = static_cast<std::uint32_t>(name.size());
  put32(0x04034B53u);  // "SK" 3 4: the local header, with the skin signature
  for (std::uint32_t v : {20u, 0u, std::uint32_t{method}, 0u, 0u}) put16(v);
  put32(0);
  put32(static_cast<std::uint32_t>(length));
  put32(static_cast<std::uint32_t>(size));
  put16(nameLength);
  put16(0);
  a.insert(a.end(), name.begin(), name.end());
  a.insert(a.end(), data, data + length);
  const std::size_t directory = a.size();
  put32(0x02014B50);
  for (std::uint32_t v : {20u, 20u, 0u, std::uint32_t{method}, 0u, 0u}) put16(v);
  put32(0);
  put32(static_cast<std::uint32_t>(length));
  put32(static_cast<std::uint32_t>(size));
  for (std::uint32_t v : {nameLength, 0u, 0u, 0u, 0u}) put16(v);
  put32(0);
  put32(0);
  a.insert(a.end(), name.begin(), name.end());
  const std::size_t directorySize = a.size() - directory;
  put32(0x06054B50);
  for (std::uint32_t v : {0u, 0u, 1u, 1u}) put16(v);
  put32(static_cast<std::uint32_t>(directorySize));
  put32(static_cast<std::uint32_t>(directory));
  put16(0);
  return a;
}
