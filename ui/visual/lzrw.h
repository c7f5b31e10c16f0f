#pragma once
// The block compressor of the control set's container files: an LZRW1-type
// coder of literals, back references of 3..18 bytes up to 4095 bytes back
// and runs of 16..4095 equal bytes, grouped under 16-bit control words.
//
// A block starts with its method byte: 64 for a compressed block, 128 for a
// block stored as it is (what the compressor gives when compressing would
// not make it smaller). Control words and two-byte items are high byte
// first; control bits are taken from the top, 1 for a reference or run, 0
// for a literal.
//
// The decompressor checks every item against the bytes produced so far and
// the room left, so damaged input raises ELZRWError and never reads or
// writes outside the buffers.

#include <cstddef>
#include <cstdint>

#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(ELZRWError, EReadError);

constexpr std::uint8_t kLZRWCompressed = 64;
constexpr std::uint8_t kLZRWStored = 128;

// The room a compressed block of `Length` source bytes may need.
constexpr std::size_t LZRWBufferSize(std::size_t Length) { return Length + 1; }

// Compresses Length bytes of Source into Dest, which must hold
// LZRWBufferSize(Length) bytes; returns the block's length (at most
// Length + 1).
std::size_t LZRWCompress(const std::uint8_t* Source, std::uint8_t* Dest, std::size_t Length);

// Decompresses the block of Length bytes into Dest (room for DestSize
// bytes) and returns the decompressed length. ELZRWError "Compressed data
// is damaged" for an empty block, an unknown method, an item cut short, a
// reference to bytes not produced yet, or output beyond DestSize.
std::size_t LZRWDecompress(const std::uint8_t* Source, std::size_t Length, std::uint8_t* Dest,
                           std::size_t DestSize);
