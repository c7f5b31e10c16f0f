/*
 * Cuts a text into tokens by letting the state registered for a token's first character read the
 * rest of it. TokenizeStreamToList holds the only loop, and it filters and unifies tokens by the
 * options; the text forms feed it a string stream, and the array forms unpack its lines and tags.
 * The loop and the states meet at the stream position: a state has to leave the stream right
 * behind its token, because the next token starts there. The table has to be filled before a text
 * is tokenized, as characters without a state come out as unknown tokens or are dropped.
 */
#include "db/core/tokenizer.h"

#include <algorithm>

#include "db/core/tokenizer_states.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

TDbTokenKind TokenKindOf(const TStrings& list, int index) {
  return static_cast<TDbTokenKind>(list.Tags(index));
}

bool ReadChar(TStream& stream, char& c) { return stream.Read(&c, 1) == 1; }

void MoveBack(TStream& stream, int count) { stream.Seek(-count, soFromCurrent); }

std::vector<std::string> SplitAtParameterMarkers(IDbTokenizer* tokenizer, std::string_view sql) {
  // Starting with one empty fragment gives a marker at either end of the text an empty neighbour:
  // "?" alone yields two empty fragments.
  std::vector<std::string> fragments(1);
  if (sql.find('?') == std::string_view::npos) {
    fragments.back() = sql;
    return fragments;
  }
  for (const TDbToken& token : tokenizer->TokenizeText(sql, tzoSkipEndToken)) {
    if (token.Value == "?")
      fragments.emplace_back();
    else
      fragments.back() += token.Value;
  }
  return fragments;
}

// --- TDbTokenizerState ---------------------------------------------------

TDbToken TDbTokenizerState::NextToken(TStream&, char, TDbTokenizer*) {
  throw EAbstractError("Abstract Error");
}

TDbToken TDbTokenizerState::SymbolToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer,
                                        std::string fallback) {
  // The symbol state reads on from the stream, so the stream must stand right behind `firstChar`
  // when this is called.
  if (tokenizer && tokenizer->GetSymbolState())
    return tokenizer->GetSymbolState()->NextToken(stream, firstChar, tokenizer);
  return {std::move(fallback), tkUnknown};
}

// --- TDbTokenizer --------------------------------------------------------

TDbTokenizer::TDbTokenizer() = default;
TDbTokenizer::~TDbTokenizer() = default;

void TDbTokenizer::SetCharacterState(int fromChar, int toChar, TDbTokenizerState* state) {
  // Clamping both ends keeps the index inside the table; a range that is empty afterwards changes
  // nothing. A null `state` leaves its characters without a state again.
  fromChar = std::max(fromChar, 0);
  toChar = std::min(toChar, 255);
  for (int i = fromChar; i <= toChar; ++i) characterStates_[i] = state;
}

// Here and in the setters below, the former state is destroyed. Table entries that pointed to it
// are not updated, so they must be set again with SetCharacterState.
void TDbTokenizer::SetCommentState(std::unique_ptr<TDbTokenizerState> state) {
  commentState_ = std::move(state);
}
void TDbTokenizer::SetNumberState(std::unique_ptr<TDbTokenizerState> state) {
  numberState_ = std::move(state);
}
void TDbTokenizer::SetQuoteState(std::unique_ptr<TDbQuoteState> state) {
  quoteState_ = std::move(state);
}
void TDbTokenizer::SetSymbolState(std::unique_ptr<TDbSymbolState> state) {
  symbolState_ = std::move(state);
}
void TDbTokenizer::SetWhitespaceState(std::unique_ptr<TDbTokenizerState> state) {
  whitespaceState_ = std::move(state);
}
void TDbTokenizer::SetWordState(std::unique_ptr<TDbWordState> state) {
  wordState_ = std::move(state);
}

std::unique_ptr<TStringList> TDbTokenizer::TokenizeTextToList(std::string_view text,
                                                              TDbTokenizeOptions options) {
  TStringStream stream{std::string(text)};
  return TokenizeStreamToList(stream, options);
}

std::unique_ptr<TStringList> TDbTokenizer::TokenizeStreamToList(TStream& stream,
                                                                TDbTokenizeOptions options) {
  auto list = std::make_unique<TStringList>();
  TDbTokenKind lastKind = tkUnknown;  // of the last token added
  char c;
  while (ReadChar(stream, c)) {
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be a negative
    // index.
    TDbTokenizerState* state = characterStates_[static_cast<unsigned char>(c)];
    if (!state) {
      if (!(options & tzoSkipUnknown)) list->AddTagged(std::string(1, c), tkUnknown);
      continue;
    }
    TDbToken token = state->NextToken(stream, c, this);
    // The class of the state decides, not the kind of the token: a tkQuoted token from another
    // sort of state stays as read. `c` is the opening quote.
    if (options & tzoDecodeQuoted) {
      if (auto* quoteState = dynamic_cast<TDbQuoteState*>(state))
        token.Value = quoteState->DecodeQuoted(token.Value, c);
    }
    if (token.TokenType == tkComment && (options & tzoSkipComments)) {
      // A comment separates the tokens around it as whitespace does: what
      // is left of "a/*x*/b" must stay two words, never become "ab".
      if (lastKind == tkWhitespace || list->Count() == 0) continue;
      token = {" ", tkWhitespace};
    }
    if (token.TokenType == tkWhitespace && (options & tzoSkipWhitespace)) continue;
    if ((options & tzoUnifyWhitespace) && token.TokenType == tkWhitespace) {
      if (lastKind == tkWhitespace) continue;
      token.Value.assign(1, ' ');
    }
    if ((options & tzoUnifyNumbers) &&
        (token.TokenType == tkFloat || token.TokenType == tkInteger ||
         token.TokenType == tkHexNumber))
      token.TokenType = tkNumber;
    lastKind = token.TokenType;
    list->AddTagged(token.Value, token.TokenType);
  }
  if (!(options & tzoSkipEndToken)) list->AddTagged(std::string(), tkEndOfText);
  return list;
}

TDbTokenDynArray TDbTokenizer::TokenizeText(std::string_view text, TDbTokenizeOptions options) {
  TStringStream stream{std::string(text)};
  return TokenizeStream(stream, options);
}

TDbTokenDynArray TDbTokenizer::TokenizeStream(TStream& stream, TDbTokenizeOptions options) {
  const std::unique_ptr<TStringList> list = TokenizeStreamToList(stream, options);
  TDbTokenDynArray tokens;
  tokens.reserve(static_cast<size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i)
    tokens.push_back({list->Strings(i), TokenKindOf(*list, i)});
  return tokens;
}
