/*
 * Builds skin item data in memory and turns it into archives through external programs. SkinItems
 * queues named records and lays them out in one pass in Build(); the caller saves those bytes with
 * WriteFileBytes, has ZipWithInfoZip or PythonZip archive the file, and finally MarkAsSkin changes
 * the archive's signature. PythonZip only gathers script lines until Run() executes them, so probe
 * answers exist only after that. DeflateBits instead assembles compressed data by hand, and
 * FirstBlockType reads back which block type an archiver chose.
 */
#include "tests/ui/skin/skin_builder.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/export/external_tools.h"

SkinItems& SkinItems::Int(const std::string& name, std::int32_t value) {
  Bytes d(4);
  PutU32(d, 0, static_cast<std::uint32_t>(value));
  return Record(name, 1, d);
}

SkinItems& SkinItems::Byte(const std::string& name, std::uint8_t value) {
  return Record(name, 2, {value});
}

// The bytes go in without a terminator; the record's size field alone tells where the text ends.
SkinItems& SkinItems::Text(const std::string& name, const std::string& value) {
  return Record(name, 3, Bytes(value.begin(), value.end()));
}

SkinItems& SkinItems::Picture(const std::string& name, const Bytes& file) {
  return Record(name, 0, file);
}

SkinItems& SkinItems::Record(const std::string& name, std::uint8_t kind, const Bytes& data) {
  items_.push_back({name, kind, data});
  return *this;
}

SkinItems& SkinItems::EndName(const std::string& name) {
  endName_ = name;
  return *this;
}

// Layout is header, all records, then the data in item order, with offsets counted from the start
// of the result. With two items there are three records, so the first data byte is at 24 + 3 * 77
// = 255.
Bytes SkinItems::Build() const {
  const std::size_t records = items_.size() + 1;
  Bytes out(kHeaderSize + records * kRecordSize, 0);
  const char tag[] = "test skin";
  std::copy(tag, tag + sizeof tag - 1, out.begin());
  PutU32(out, 12, kHeaderSize);
  PutU32(out, 20, kHeaderSize);
  auto writeRecord = [&](std::size_t index, const std::string& name, std::uint8_t kind,
                         std::size_t dataOffset, std::size_t dataSize, std::uint32_t next) {
    // Positions are indexes, not pointers, because appending item data may reallocate the buffer.
    const std::size_t at = RecordOffset(index);
    // Longer names are cut to 64 bytes so they can't run into the kind byte; shorter ones keep the
    // buffer's zeros as padding.
    std::copy(name.begin(), name.begin() + std::min<std::size_t>(name.size(), 64),
              out.begin() + static_cast<std::ptrdiff_t>(at));
    out[at + 64] = kind;
    PutU32(out, at + 65, static_cast<std::uint32_t>(dataOffset));
    PutU32(out, at + 69, static_cast<std::uint32_t>(dataSize));
    PutU32(out, at + 73, next);
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Taken before the insert, while the size is still the offset where this item's data will
    // begin.
    const std::size_t dataOffset = out.size();
    out.insert(out.end(), items_[i].data.begin(), items_[i].data.end());
    writeRecord(i, items_[i].name, items_[i].kind, dataOffset, items_[i].data.size(),
                static_cast<std::uint32_t>(RecordOffset(i + 1)));
  }
  // The last item's next offset already points here; a next of 0 closes the chain.
  writeRecord(items_.size(), endName_, 1, 0, 4, 0);
  return out;
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The top byte is widened to unsigned first, since shifting a promoted int by 24 could reach the
// sign bit.
std::uint32_t GetU32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t GetU16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A file that can't be opened gives an empty result, not an error.
Bytes ReadFileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& fileName, const Bytes& data) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Only the first byte changes, so a second call finds no "PK" and leaves the file alone.
void MarkAsSkin(const std::string& fileName) {
  Bytes b = ReadFileBytes(fileName);
  if (b.size() >= 2 && b[0] == 'P' && b[1] == 'K') {
    b[0] = 'S';
    WriteFileBytes(fileName, b);
  }
}

int ZipWithInfoZip(const std::string& itemFile, const std::string& archive,
                   const std::string& options) {
  // zip names the entry after the file; -j leaves the folder out, -X the
  // extra fields.
  const std::string dir = itemFile.substr(0, itemFile.find_last_of('/') + 1);
  const std::string entry = dir + "SKINDATA.SK2";
  WriteFileBytes(entry, ReadFileBytes(itemFile));
  // The old archive is removed because zip would otherwise update it. The options stay unquoted so
  // the shell splits "-P secret" into two arguments.
  const CommandResult r = RunCommand("rm -f " + ShellQuote(archive) + " && zip -q -X -j " +
                                     options + " " + ShellQuote(archive) + " " + ShellQuote(entry));
  return r.status;
}

namespace {

std::string PyString(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

void PythonZip::Archive(const std::string& input, const std::string& output,
                        const std::string& entryName, bool deflated, int level,
                        const std::string& comment) {
  script_ += "archive(" + PyString(input) + ", " + PyString(output) + ", " + PyString(entryName) +
             ", " + (deflated ? "True" : "False") + ", " + std::to_string(level) + ", " +
             PyString(comment) + ")\n";
}

// Numbers start at 0 and follow script order, which matches the output lines: a probe prints one
// line, an archive job none.
int PythonZip::ProbePassword(const std::string& archive, const std::string& password) {
  script_ += "probe(" + PyString(archive) + ", " + PyString(password) + ")\n";
  return probes_++;
}

bool PythonZip::Run(const std::string& scratchDir, std::string& error) {
  const std::string file = scratchDir + "make_archives.py";
  const std::string prelude = R"PY(
import zipfile
def archive(source, target, name, deflated, level, comment):
    method = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
    with zipfile.ZipFile(target, 'w') as z:
        info = zipfile.ZipInfo(name, (2024, 5, 17, 10, 30, 0))
        info.compress_type = method
        z.writestr(info, open(source, 'rb').read(), compress_type=method,
                   compresslevel=level if deflated else None)
        if comment:
            z.comment = comment.encode()
def probe(path, password):
    # True when the password passes the check byte of the first entry.
    with zipfile.ZipFile(path) as z:
        try:
            z.open(z.namelist()[0], pwd=password.encode()).close()
            print('accepted')
        except RuntimeError:
            print('refused')
        except Exception:
            print('accepted')
)PY";
  WriteFileBytes(file, Bytes(prelude.begin(), prelude.end()));
  {
    // Appends the jobs after the prelude; the scope closes the stream so that everything is on
    // disk before Python starts.
    std::ofstream out(file, std::ios::app);
    out << script_;
  }
  const CommandResult r = RunCommand("python3 " + ShellQuote(file));
  if (r.status != 0) {
    error = r.output;
    return false;
  }
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) accepted_.push_back(line == "accepted");
  return static_cast<int>(accepted_.size()) == probes_;
}

// Entry data follows the 30-byte local header, the name and the extra field: a 12-byte name
// without extras puts it at 42. Bit 0 is the final-block flag, so a first byte of 0x05 gives type
// 2.
int FirstBlockType(const Bytes& archive) {
  const std::size_t data = 30 + GetU16(archive, 26) + GetU16(archive, 28);
  return (archive.at(data) >> 1) & 3;
}

// bit_ is the next free position in the last byte, and 0 means a new byte is due. Bits(1, 1) then
// Bits(1, 2) on an empty stream give 0x03.
DeflateBits& DeflateBits::Bits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    if (bit_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << bit_);
    bit_ = (bit_ + 1) % 8;
  }
  return *this;
}

DeflateBits& DeflateBits::Code(std::uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1, 1);
  return *this;
}

// Each range has its own code length and base: 'A' (65) becomes 0x71 in 8 bits, 144 becomes 0x190
// in 9, and the end-of-block symbol 256 seven zero bits.
DeflateBits& DeflateBits::FixedLiteral(int symbol) {
  if (symbol <= 143) return Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
  if (symbol <= 255) return Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  if (symbol <= 279) return Code(static_cast<std::uint32_t>(symbol - 256), 7);
  return Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
}

// Unused high bits of the last byte are zero. No end-of-block symbol is added; the caller writes
// it.
Bytes DeflateBits::Finish() const { return bytes_; }
