#pragma once
// The basic states of the tokenizer framework: numbers, quoted strings,
// comments, symbols, whitespace and words. Concrete tokenizers use them as
// they are or derive their own from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/core/tokenizer.h"

// Digits with at most one decimal point, no exponent: "12.50", "7.", ".5";
// "1.2.3" is "1.2" and ".3". A lone "-" or "." is handed to the symbol state.
class TDbNumberState : public TDbTokenizerState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// A string from the quote character to its next occurrence, with no escape
// and no doubling; an unterminated string is closed at the end of the text.
class TDbQuoteState : public TDbTokenizerState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // quote + text + quote, nothing escaped. (The drivers of the other
  // engines know this operation as QuoteText.)
  virtual std::string EncodeQuoted(std::string_view text, char quoteChar);
  // The text without its enclosing quotes when it has them, else unchanged.
  // (Known to the other engines' drivers as UnquoteText.)
  virtual std::string DecodeQuoted(std::string_view text, char quoteChar);
};

// A line comment introduced by the first character, up to (not including)
// the line end.
class TDbCommentState : public TDbTokenizerState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;

  // The characters up to and including the first "*/" read in this call,
  // or to the end of the stream.
  std::string ReadBlockComment(TStream& stream);
  // The same for dialects whose block comments nest: every "/*" inside
  // opens a comment that needs its own "*/" ("/* a /* b */ c */" is one
  // comment), down to `maxDepth` comments in all (deeper, "/*" is text).
  // The opening "/*" has been read; an unclosed comment runs to the end of
  // the stream.
  std::string ReadNestedBlockComment(TStream& stream, std::size_t maxDepth = SIZE_MAX);
  // The characters up to, not including, the next line end (given back),
  // or to the end of the stream. A line end is a line feed, and also a
  // carriage return unless `lineFeedOnly` (the engines that read a lone
  // carriage return as part of the comment).
  std::string ReadLineComment(TStream& stream, bool lineFeedOnly = false);
  // After a first "-": the comment "--" to the line end (as ReadLineComment)
  // when "-" follows, and after it a blank, a control character or the end
  // of the text, the comment every engine reads ("--x" is two minus signs
  // and a word to MySQL). Otherwise nothing is read and the result is false.
  bool ReadDashComment(TStream& stream, bool lineFeedOnly, TDbToken& token);
};

// "/*" block comments and "//" line comments; any other "/" is a symbol.
class TDbCppCommentState : public TDbCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// Only "/*" block comments; "//" is two symbols.
class TDbCCommentState : public TDbCppCommentState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
};

// A node of the symbol tree: the path from the root to a Valid node spells a
// symbol. A node owns its children.
class TDbSymbolNode : public TObject {
 public:
  TDbSymbolNode(TDbSymbolNode* parent, char character);

  // The child for `c` (children are searched in the order they were added),
  // or none.
  virtual TDbSymbolNode* FindChild(char c);
  // The parent's text plus this node's character; the root's text is empty.
  virtual std::string SymbolText() const;

  // The child for `c`, appended when there is none yet.
  TDbSymbolNode* EnsureChild(char c);

  char Character;
  bool Valid = false;
  TDbSymbolNode* Parent;

 protected:
  std::vector<std::unique_ptr<TDbSymbolNode>> Children;
};

// The root: child i is the node for character i, and every one of them is
// Valid, so each single character is a symbol of its own.
class TDbSymbolRootNode : public TDbSymbolNode {
 public:
  TDbSymbolRootNode();
  TDbSymbolNode* FindChild(char c) override;
  std::string SymbolText() const override { return std::string(); }
};

// Symbols by longest match: "<>" is one token once added, "<-" is "<", "-".
class TDbSymbolState : public TDbTokenizerState {
 public:
  TDbSymbolState();
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // Makes `symbol` (two or more characters) a symbol of its own.
  virtual void AddSymbol(std::string_view symbol);

 private:
  std::unique_ptr<TDbSymbolRootNode> root_;
};

// A run of whitespace; characters 0 to 32 continue it.
class TDbWhitespaceState : public TDbTokenizerState {
 public:
  TDbWhitespaceState();
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // Marks the characters from `fromChar` to `toChar` (inclusive, clipped to
  // 255) as continuing whitespace or not.
  void SetWhitespaceChars(int fromChar, int toChar, bool enable);

 private:
  std::array<bool, 256> whitespaceChars_{};
};

// A word: its first character and every following word character. The base
// has no word characters of its own.
class TDbWordState : public TDbTokenizerState {
 public:
  TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) override;
  // Marks the characters from `fromChar` to `toChar` (inclusive, clipped to
  // 255) as continuing a word or not.
  void SetWordChars(int fromChar, int toChar, bool enable);

 private:
  std::array<bool, 256> wordChars_{};
};
