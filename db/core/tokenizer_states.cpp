/*
 * Reads single tokens from the stream for the tokenizer's loop. A state gets the first character,
 * which has already been taken from the stream, reads on one character at a time and moves back
 * over what does not belong to its token. When a minus, a point or a slash turns out to start no
 * number or comment, the stream is put right behind that character and the symbol state takes over
 * through SymbolToken. Symbols are matched along a tree of characters, longest first, while
 * whitespace and words are runs tested against a table with one entry per byte value.
 */
#include "db/core/tokenizer_states.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sets table[from..to] (to clipped to 255) to `value`.
void SetRange(std::array<bool, 256>& table, int fromChar, int toChar, bool value) {
  fromChar = std::max(fromChar, 0);
  toChar = std::min(toChar, 255);
  for (int i = fromChar; i <= toChar; ++i) table[i] = value;
}

// The first character and every following one for which `table` is true;
// the first one that is not is given back.
std::string ReadRun(TStream& stream, char firstChar, const std::array<bool, 256>& table) {
  // The first character is taken untested: choosing this state for it was the tokenizer table's
  // decision.
  std::string text(1, firstChar);
  char c;
  while (ReadChar(stream, c)) {
    if (!table[static_cast<unsigned char>(c)]) {
      MoveBack(stream, 1);
      break;
    }
    text += c;
  }
  return text;
}

}  // namespace

// --- Numbers -------------------------------------------------------------

TDbToken TDbNumberState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  std::string text;
  bool minus = false, point = false, digitSeen = false;
  char c = firstChar;
  bool haveChar = true;   // whether `c` holds a character
  bool readDone = false;  // whether `c` was read here (and not given to us)
  // At the end of the stream both flags turn false, so the give-back below never moves over a
  // character that was not read here.
  auto next = [&] { haveChar = readDone = ReadChar(stream, c); };
  if (firstChar == '-') {
    minus = true;
    text = "-";
    next();
  }
  auto readDigits = [&] {
    while (haveChar && IsDigit(c)) {
      text += c;
      digitSeen = true;
      next();
    }
  };
  readDigits();
  if (haveChar && c == '.') {
    // A second point ends the number: "1.2.3" gives "1.2" and leaves ".3" in the stream. An
    // exponent is not read either, so "1e5" gives "1".
    point = true;
    text += '.';
    next();
    readDigits();
  }
  // The character that ended the number is given back.
  if (readDone) MoveBack(stream, 1);

  // A digit on either side of the point is enough: "5." and ".5" are both tkFloat, and "-7" is
  // tkInteger.
  if (digitSeen) return {text, point ? tkFloat : tkInteger};
  if (minus && point) {
    // For "-.x" the "x" has been given back above; now the point goes back too, so that the symbol
    // state starts right behind the minus.
    MoveBack(stream, 1);
    return SymbolToken(stream, '-', tokenizer, "-");
  }
  if (minus) return SymbolToken(stream, '-', tokenizer, text);
  if (point) return SymbolToken(stream, '.', tokenizer, text);
  return {text, tkUnknown};
}

// --- Quoted strings ------------------------------------------------------

TDbToken TDbQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  std::string text(1, firstChar);
  char c;
  for (;;) {
    if (!ReadChar(stream, c)) {
      text += firstChar;  // an unterminated string is closed
      break;
    }
    text += c;
    // The first matching quote ends the token, so a doubled quote is not joined here: 'it''s' is
    // read as 'it' and then 's'.
    if (c == firstChar) break;
  }
  return {text, tkQuoted};
}

std::string TDbQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  std::string result(1, quoteChar);
  result += text;
  result += quoteChar;
  return result;
}

std::string TDbQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  // The size test keeps a lone quote character, which is front and back at once, from being
  // stripped. Only the outer pair is removed.
  if (text.size() >= 2 && text.front() == quoteChar && text.back() == quoteChar)
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

// --- Comments ------------------------------------------------------------

TDbToken TDbCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  return {std::string(1, firstChar) + ReadLineComment(stream), tkComment};
}

std::string TDbCommentState::ReadBlockComment(TStream& stream) {
  std::string text;
  char c;
  bool afterStar = false;
  while (ReadChar(stream, c)) {
    text += c;
    if (afterStar && c == '/') break;
    afterStar = c == '*';
  }
  return text;
}

std::string TDbCommentState::ReadNestedBlockComment(TStream& stream, std::size_t maxDepth) {
  std::string text;
  std::size_t depth = 1;
  char last = 0;  // the previous character, unless it opened or closed a comment
  char c;
  while (depth > 0 && ReadChar(stream, c)) {
    text += c;
    if (last == '/' && c == '*' && depth < maxDepth) {
      ++depth;
      last = 0;
    } else if (last == '*' && c == '/') {
      --depth;
      last = 0;
    } else {
      last = c;
    }
  }
  return text;
}

std::string TDbCommentState::ReadLineComment(TStream& stream, bool lineFeedOnly) {
  std::string text;
  char c;
  while (ReadChar(stream, c)) {
    if (c == '\n' || (!lineFeedOnly && c == '\r')) {
      // The line end stays in the stream and is read as the start of the next token, so it
      // outlives a comment that is dropped.
      MoveBack(stream, 1);
      break;
    }
    text += c;
  }
  return text;
}

bool TDbCommentState::ReadDashComment(TStream& stream, bool lineFeedOnly, TDbToken& token) {
  char c;
  if (!ReadChar(stream, c)) return false;
  if (c != '-') {
    MoveBack(stream, 1);
    return false;
  }
  char after;
  // "--" opens a comment only before a blank, a control character or the end of the text. For
  // "--1" both the "1" and the second minus are given back, so the stream stands behind the first
  // minus as it did on entry, and `token` is untouched.
  if (ReadChar(stream, after)) {
    MoveBack(stream, 1);
    const auto u = static_cast<unsigned char>(after);
    if (u > 32 && u != 127) {
      MoveBack(stream, 1);
      return false;
    }
  }
  token = {"--" + ReadLineComment(stream, lineFeedOnly), tkComment};
  return true;
}

TDbToken TDbCppCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    // The delimiter is written as a literal, not taken from `firstChar`, so the table should lead
    // only "/" to this state.
    if (c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    if (c == '/') return {"//" + ReadLineComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbToken TDbCCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    if (c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

// --- Symbols -------------------------------------------------------------

TDbSymbolNode::TDbSymbolNode(TDbSymbolNode* parent, char character)
    : Character(character), Parent(parent) {}

TDbSymbolNode* TDbSymbolNode::FindChild(char c) {
  for (auto& child : Children)
    if (child->Character == c) return child.get();
  return nullptr;
}

std::string TDbSymbolNode::SymbolText() const {
  std::string text = Parent ? Parent->SymbolText() : std::string();
  text += Character;
  return text;
}

TDbSymbolNode* TDbSymbolNode::EnsureChild(char c) {
  // Symbols with a common start share its nodes: "<=" and "<>" both hang below the one "<" node.
  if (TDbSymbolNode* child = FindChild(c)) return child;
  Children.push_back(std::make_unique<TDbSymbolNode>(this, c));
  return Children.back().get();
}

TDbSymbolRootNode::TDbSymbolRootNode() : TDbSymbolNode(nullptr, '\0') {
  Children.reserve(256);
  // Child i stands for byte i, which lets FindChild index without a search, so the order must not
  // change. As each one is Valid, any single byte is a symbol.
  for (int i = 0; i < 256; ++i) {
    Children.push_back(std::make_unique<TDbSymbolNode>(this, static_cast<char>(i)));
    Children.back()->Valid = true;
  }
}

TDbSymbolNode* TDbSymbolRootNode::FindChild(char c) {
  return Children[static_cast<unsigned char>(c)].get();
}

TDbSymbolState::TDbSymbolState() : root_(std::make_unique<TDbSymbolRootNode>()) {}

void TDbSymbolState::AddSymbol(std::string_view symbol) {
  if (symbol.empty()) return;
  TDbSymbolNode* node = root_->FindChild(symbol.front());
  for (char c : symbol.substr(1)) node = node->EnsureChild(c);
  // Only the last node is marked: adding "<=>" does not make "<=" a symbol.
  node->Valid = true;
}

TDbToken TDbSymbolState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  TDbSymbolNode* node = root_->FindChild(firstChar);
  char c;
  while (ReadChar(stream, c)) {
    TDbSymbolNode* child = node->FindChild(c);
    if (!child) {
      MoveBack(stream, 1);
      break;
    }
    node = child;
  }
  // Fall back to the longest prefix that is a symbol of its own.
  while (!node->Valid) {
    // If "<=>" was added but not "<=", the text "<=5" leads to the "=" node. The "5" was given
    // back above, the "=" is given back here, and the token is "<". The walk up ends at the first
    // character at the latest, since the root's children are Valid.
    MoveBack(stream, 1);
    node = node->Parent;
  }
  return {node->SymbolText(), tkSymbol};
}

// --- Whitespace and words ------------------------------------------------

TDbWhitespaceState::TDbWhitespaceState() { SetRange(whitespaceChars_, 0, 32, true); }

TDbToken TDbWhitespaceState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  return {ReadRun(stream, firstChar, whitespaceChars_), tkWhitespace};
}

void TDbWhitespaceState::SetWhitespaceChars(int fromChar, int toChar, bool enable) {
  // Both limits are inclusive and a later call overwrites an earlier one, so a wide range can be
  // enabled first and single characters then taken out of it.
  SetRange(whitespaceChars_, fromChar, toChar, enable);
}

TDbToken TDbWordState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  // Each run comes out as tkWord; keywords are not told apart here.
  return {ReadRun(stream, firstChar, wordChars_), tkWord};
}

void TDbWordState::SetWordChars(int fromChar, int toChar, bool enable) {
  SetRange(wordChars_, fromChar, toChar, enable);
}
