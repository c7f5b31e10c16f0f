#pragma once
// The tokenizer framework: SQL text is cut into a flat list of tokens by a
// small table-driven state machine. A table of 256 entries maps the first
// character of a token to a state object; the state reads the rest of the
// token from the text stream and gives back whatever it read too far.
// Concrete tokenizers (the generic SQL one, the MySQL one, the expression
// tokenizer) fill the table and choose the states in their constructors.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/core/abstract_object.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/interfaces.h"

class TStream;
class TStrings;
class TStringList;
class TDbTokenizer;
class TDbTokenizerState;
class TDbQuoteState;
class TDbSymbolState;
class TDbWordState;

// The kind of a token. The numbers are stored with the tokens (in the
// objects of the string-list form) and tested by the consumers.
enum TDbTokenKind : uint8_t {
  tkUnknown,     // a character no state handles, or a token no state classified
  tkEndOfText,   // the end marker (empty text), appended last unless suppressed
  tkFloat,       // a number with a decimal point or an exponent
  tkInteger,     // a number of digits only
  tkHexNumber,   // a hexadecimal number
  tkNumber,      // any number, when numbers are unified
  tkSymbol,      // an operator or punctuation
  tkQuoted,      // a quoted string, quotes included
  tkWord,        // an identifier or a word that is no keyword
  tkKeyword,     // one of the tokenizer's keywords
  tkWhitespace,  // a run of whitespace
  tkComment      // a comment, delimiters included
};

struct TDbToken {
  std::string Value;  // the text as read (decoded with tzoDecodeQuoted)
  TDbTokenKind TokenType = tkUnknown;

  bool operator==(const TDbToken&) const = default;
};

using TDbTokenDynArray = std::vector<TDbToken>;

// Tokenize options: a set of these bits.
enum TDbTokenizeOption : uint8_t {
  tzoSkipUnknown = 1,       // characters without a state are dropped
  tzoSkipWhitespace = 2,    // whitespace tokens are dropped
  tzoSkipComments = 4,      // comments are dropped; one between two tokens becomes a " "
  tzoSkipEndToken = 8,      // no end-of-text token at the end
  tzoUnifyWhitespace = 16,  // whitespace becomes one " ", runs collapse to one
  tzoUnifyNumbers = 32,     // float, integer and hex numbers become tkNumber
  tzoDecodeQuoted = 64      // quote-state tokens are replaced by their decoded text
};
using TDbTokenizeOptions = uint8_t;

// How a session reads a plain string ('...'): as its dialect does by
// default, with a backslash escaping the next character (MySQL without
// NO_BACKSLASH_ESCAPES, PostgreSQL with standard_conforming_strings off),
// or as the standard reads it (a backslash is an ordinary character).
enum TDbStringRule : uint8_t { srDialect, srBackslash, srStandard };

// What a text in double quotes is to a session: what its dialect makes of
// it, a name (as the standard reads it: MySQL's ANSI_QUOTES, where a
// backslash inside escapes nothing), or a string read by the string rule
// (MySQL without ANSI_QUOTES).
enum TDbDoubleQuoteRule : uint8_t { dqDialect, dqName, dqString };

// The rules by which a session reads SQL text beside its dialect: the
// letters of its character set (an unquoted name or a parameter name is
// made of them: Czech names in cp1250 and in UTF-8 alike), its string rule,
// what its double quotes enclose, and whether it also reads PostgreSQL's
// escape strings (E'...') and dollar-quoted strings ($tag$...$tag$): a
// tokenizer whose dialect is not fixed (a data source's) learns so from the
// session.
struct TDbTextRules {
  bool Utf8 = false;
  TDbStringRule Strings = srDialect;
  TDbDoubleQuoteRule DoubleQuotes = dqDialect;
  bool PostgreSQLStrings = false;

  bool operator==(const TDbTextRules&) const = default;
};

class IDbTokenizer : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{C7CF190B-C45B-4AB4-A406-5999643DF6A0}")

  // One line per token with its kind attached to the line as an integer
  // (see TokenKindOf). The caller owns the list. (The drivers of the other
  // engines know this operation as TokenizeToList.)
  virtual std::unique_ptr<TStringList> TokenizeTextToList(std::string_view text,
                                                          TDbTokenizeOptions options) = 0;
  // The same, reading from the stream's current position.
  virtual std::unique_ptr<TStringList> TokenizeStreamToList(TStream& stream,
                                                            TDbTokenizeOptions options) = 0;
  virtual TDbTokenDynArray TokenizeText(std::string_view text, TDbTokenizeOptions options) = 0;
  virtual TDbTokenDynArray TokenizeStream(TStream& stream, TDbTokenizeOptions options) = 0;
  virtual TDbTokenizerState* GetCommentState() = 0;
  virtual TDbTokenizerState* GetNumberState() = 0;
  virtual TDbQuoteState* GetQuoteState() = 0;
  virtual TDbSymbolState* GetSymbolState() = 0;
  virtual TDbTokenizerState* GetWhitespaceState() = 0;
  virtual TDbWordState* GetWordState() = 0;
};
MX_REGISTER_INTERFACE(IDbTokenizer);

// The kind attached to line `index` of a list made by TokenizeTextToList or
// TokenizeStreamToList.
TDbTokenKind TokenKindOf(const TStrings& list, int index);

// The text cut at its "?" parameter markers as `tokenizer` reads it: the
// fragments around the markers, one more than there are markers. A "?"
// inside a string, a quoted name or a comment is no marker. Every token is
// kept exactly as written (whitespace, line ends, comments), so whatever is
// put between the fragments leaves each comment ending where it ended: a
// line comment keeps its line end and swallows nothing after it. A text
// without "?" is one fragment, unchanged, and needs no tokenizer.
std::vector<std::string> SplitAtParameterMarkers(IDbTokenizer* tokenizer, std::string_view sql);

// A state reads one token whose first character has already been read.
class TDbTokenizerState : public TObject {
 public:
  // The base has no reading of its own: calling it raises EAbstractError.
  virtual TDbToken NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer);

 protected:
  // The symbol state's token starting with `firstChar` (longest match on
  // the stream). Without a symbol state the token is `fallback` with kind
  // tkUnknown.
  static TDbToken SymbolToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer,
                              std::string fallback);
};

// Reading helpers of the states: one character at a time, and moving back.
// ReadChar returns false at the end of the stream.
bool ReadChar(TStream& stream, char& c);
void MoveBack(TStream& stream, int count);

class TDbTokenizer : public TDbAbstractObject, public IDbTokenizer {
 public:
  TDbTokenizer();
  ~TDbTokenizer() override;

  std::unique_ptr<TStringList> TokenizeTextToList(std::string_view text,
                                                  TDbTokenizeOptions options) override;
  std::unique_ptr<TStringList> TokenizeStreamToList(TStream& stream,
                                                    TDbTokenizeOptions options) override;
  TDbTokenDynArray TokenizeText(std::string_view text, TDbTokenizeOptions options) override;
  TDbTokenDynArray TokenizeStream(TStream& stream, TDbTokenizeOptions options) override;
  TDbTokenizerState* GetCommentState() override { return commentState_.get(); }
  TDbTokenizerState* GetNumberState() override { return numberState_.get(); }
  TDbQuoteState* GetQuoteState() override { return quoteState_.get(); }
  TDbSymbolState* GetSymbolState() override { return symbolState_.get(); }
  TDbTokenizerState* GetWhitespaceState() override { return whitespaceState_.get(); }
  TDbWordState* GetWordState() override { return wordState_.get(); }

  // Every table entry from `fromChar` to `toChar` (inclusive, the upper end
  // clipped to 255) refers to `state`. Later calls overwrite earlier ones.
  void SetCharacterState(int fromChar, int toChar, TDbTokenizerState* state);

 protected:
  // Concrete tokenizers install their states here; the tokenizer owns them.
  void SetCommentState(std::unique_ptr<TDbTokenizerState> state);
  void SetNumberState(std::unique_ptr<TDbTokenizerState> state);
  void SetQuoteState(std::unique_ptr<TDbQuoteState> state);
  void SetSymbolState(std::unique_ptr<TDbSymbolState> state);
  void SetWhitespaceState(std::unique_ptr<TDbTokenizerState> state);
  void SetWordState(std::unique_ptr<TDbWordState> state);

 private:
  // The table only refers to the states below.
  std::array<TDbTokenizerState*, 256> characterStates_{};
  std::unique_ptr<TDbTokenizerState> commentState_;
  std::unique_ptr<TDbTokenizerState> numberState_;
  std::unique_ptr<TDbQuoteState> quoteState_;
  std::unique_ptr<TDbSymbolState> symbolState_;
  std::unique_ptr<TDbTokenizerState> whitespaceState_;
  std::unique_ptr<TDbWordState> wordState_;
};
