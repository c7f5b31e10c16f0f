/*
 * Reads each reply with an index checked against the length, so short or empty text ends the scan.
 * FtpSizeReply and FtpReplyNumber both take the code through FtpLeadingNumber; the other two
 * parsers find their own starting point.
 */
#include "net/ftp_replies.h"

int FtpLeadingNumber(const std::string& s, size_t& end) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i++] - '0');
    // Clamping at each digit keeps the next n * 10 + 9 within int64_t and the result within int.
    if (n > 100000000) n = 100000000;
  }
  end = i;
  return static_cast<int>(neg ? -n : n);
}

bool FtpSizeReply(const std::string& line, int64_t& size) {
  size_t i = 0;
  FtpLeadingNumber(line, i);
  if (i >= line.size() || line[i] != ' ') return false;
  while (i < line.size() && line[i] == ' ') ++i;
  size = 0;
  const size_t first = i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    // Tested before multiplying, so that size * 10 + 9 still fits int64_t.
    if (size > (INT64_MAX - 9) / 10) return false;
    size = size * 10 + (line[i] - '0');
  }
  if (i == first) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\r' || line[i] == '\n')) ++i;
  return i == line.size();
}

bool FtpPassiveNumbers(const std::string& reply, int (&nums)[6]) {
  size_t i = reply.find('(');
  const bool paren = i != std::string::npos;
  if (paren) {
    ++i;
  } else {
    // Starts behind the three-digit code, whose digits would otherwise become the first number.
    i = reply.size() > 3 ? 3 : reply.size();
    while (i < reply.size() && !(reply[i] >= '0' && reply[i] <= '9')) ++i;
  }
  for (int k = 0; k < 6; ++k) {
    if (k > 0) {
      if (i >= reply.size() || reply[i] != ',') return false;
      ++i;
    }
    int v = 0, digits = 0;
    // Reads up to four digits, so that "1234" is refused for its length below.
    while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && digits < 4) {
      v = v * 10 + (reply[i++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || v > 255) return false;
    // Earlier entries stay written when a later number fails.
    nums[k] = v;
  }
  if (paren) return i < reply.size() && reply[i] == ')';
  return i == reply.size() || reply[i] == ' ' || reply[i] == '.' || reply[i] == '\r' ||
         reply[i] == '\n';
}

int FtpReplyNumber(const std::string& s) {
  size_t end = 0;
  return FtpLeadingNumber(s, end);
}

std::string FtpQuotedText(const std::string& line) {
  const size_t q = line.find('"');
  if (q == std::string::npos) return {};
  std::string out;
  for (size_t i = q + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      // Text a""b between the quotes gives a"b; without a closing quote the rest of the line is
      // taken.
      if (i + 1 < line.size() && line[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      break;
    }
    out += line[i];
  }
  return out;
}
