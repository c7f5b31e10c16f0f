// TStrings' generic operations are written against its abstract core (Count,
// Strings, Insert, Delete, Clear), so any descendant gets them; TStringList
// stores the lines and adds sorting and the change events.

#include "platform/rtl/string_list.h"

#include <fstream>
#include <iterator>

#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

// --- TStrings ------------------------------------------------------------------------

void TStrings::Error(const char* Msg, int Data) { throw EListError(Format(Msg, Data)); }

// Replaces a line through Delete and InsertObject, so the object has to be fetched first or it
// would be lost with the old line.
void TStrings::SetStrings(int Index, const std::string& S) {
  TObject* object = Objects(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

// The base stores no objects: this returns null and SetObjects ignores its argument, so a
// descendant that keeps objects overrides both.
TObject* TStrings::Objects(int) const { return nullptr; }

void TStrings::SetObjects(int, TObject*) {}

int TStrings::Add(const std::string& S) {
  int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int index = Add(S);
  SetObjects(index, AObject);
  return index;
}

// The update block merges the events of all added lines into one pair. The catch keeps BeginUpdate
// and EndUpdate balanced; otherwise an exception would leave the list silent from then on. Only
// the object pointers are copied.
void TStrings::AddStrings(const TStrings* Source) {
  BeginUpdate();
  try {
    for (int i = 0; i < Source->Count(); ++i) AddObject(Source->Strings(i), Source->Objects(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  SetObjects(Index, AObject);
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  try {
    // Line and object are copied before Index1 is overwritten. SetStrings keeps the object already
    // at the index, so each object is moved by a separate SetObjects.
    std::string s1 = Strings(Index1);
    TObject* o1 = Objects(Index1);
    SetStrings(Index1, Strings(Index2));
    SetObjects(Index1, Objects(Index2));
    SetStrings(Index2, s1);
    SetObjects(Index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    std::string s = Strings(CurIndex);
    TObject* o = Objects(CurIndex);
    Delete(CurIndex);
    // NewIndex counts positions after the removal. Moving 1 to 3 in A, B, C, D first leaves A, C,
    // D and then gives A, C, D, B.
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* strings = dynamic_cast<TStrings*>(Source)) {
    // Without this test, assigning a list to itself would clear the lines before they are copied.
    if (strings == this) return;
    BeginUpdate();
    try {
      Clear();
      AddStrings(strings);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// Compares lines byte for byte, unlike IndexOf, which goes through CompareStrings and may ignore
// case. Objects are not compared.
bool TStrings::Equals(const TStrings* Other) const {
  if (!Other || Count() != Other->Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) != Other->Strings(i)) return false;
  return true;
}

int TStrings::IndexOf(std::string_view S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), S) == 0) return i;
  return -1;
}

// Only the part before the first "=" is compared, so a line without "=" does not match even an
// empty Name. The first match wins.
int TStrings::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string s = Strings(i);
    std::size_t eq = s.find('=');
    if (eq != std::string::npos && CompareStrings(std::string_view(s).substr(0, eq), Name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == AObject) return i;
  return -1;
}

// The last line gets a line break too. SetText adds no empty line for it, so lines without breaks
// of their own survive the round trip.
std::string TStrings::Text() const {
  std::string result;
  for (int i = 0; i < Count(); ++i) {
    result += Strings(i);
    result += "\r\n";
  }
  return result;
}

// CR LF, a lone CR and a lone LF each end one line: a, CR LF, LF, b gives "a", "" and "b". Value
// must not point into this list's own lines, because Clear runs before the parsing.
void TStrings::SetText(std::string_view Value) {
  BeginUpdate();
  try {
    Clear();
    std::size_t p = 0;
    while (p < Value.size()) {
      std::size_t start = p;
      while (p < Value.size() && Value[p] != '\r' && Value[p] != '\n') ++p;
      Add(std::string(Value.substr(start, p - start)));
      if (p < Value.size() && Value[p] == '\r') ++p;
      if (p < Value.size() && Value[p] == '\n') ++p;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::CommaText() const { return DelimitedTextWith(',', '"'); }

void TStrings::SetCommaText(std::string_view Value) { SetDelimitedTextWith(Value, ',', '"'); }

std::string TStrings::DelimitedText() const { return DelimitedTextWith(delimiter_, quote_char_); }

void TStrings::SetDelimitedText(std::string_view Value) {
  SetDelimitedTextWith(Value, delimiter_, quote_char_);
}

std::string TStrings::DelimitedTextWith(char delimiter, char quote) const {
  int count = Count();
  // A single empty line is written as two quotes, since an empty text would read back as no lines
  // at all.
  if (count == 1 && Strings(0).empty()) return std::string(2, quote);
  std::string result;
  for (int i = 0; i < count; ++i) {
    std::string s = Strings(i);
    bool needs_quotes = false;
    // The unsigned cast matters for cp1250 letters above 127, which as signed chars would be
    // negative and count as blanks. Control characters, the zero byte included, cause quoting.
    for (char c : s)
      if (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter) {
        needs_quotes = true;
        break;
      }
    if (needs_quotes) {
      std::string quoted(1, quote);
      // A quote inside the line is doubled, so a"b becomes "a""b" when the quote character is ".
      for (char c : s) {
        quoted += c;
        if (c == quote) quoted += c;
      }
      quoted += quote;
      s = std::move(quoted);
    }
    if (i > 0) result += delimiter;
    result += s;
  }
  return result;
}

void TStrings::SetDelimitedTextWith(std::string_view Value, char delimiter, char quote) {
  // Blanks are the bytes 1..32; a zero byte counts as part of a token.
  auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; };
  BeginUpdate();
  try {
    Clear();
    std::size_t p = 0;
    const std::size_t n = Value.size();
    while (p < n && blank(Value[p])) ++p;
    while (p < n) {
      std::string s;
      if (Value[p] == quote) {
        // Quoted: doubled quotes stand for one; the first single quote ends.
        ++p;
        // If the closing quote is missing, the token runs to the end of the text. Text directly
        // after a closing quote starts a new line: "ab"cd gives ab and cd.
        while (p < n) {
          if (Value[p] == quote) {
            if (p + 1 < n && Value[p + 1] == quote) {
              s += quote;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += Value[p++];
        }
      } else {
        // Blanks separate tokens just as the delimiter does, so a b,c gives three lines. A quote
        // in the middle of such a token is an ordinary character.
        std::size_t start = p;
        while (p < n && !blank(Value[p]) && Value[p] != delimiter) ++p;
        s.assign(Value.substr(start, p - start));
      }
      Add(s);
      while (p < n && blank(Value[p])) ++p;
      // Two delimiters in a row produce an empty line on the next round, but after a delimiter at
      // the very end there is no next round, so its empty line is added here: "a," gives "a" and
      // "".
      if (p < n && Value[p] == delimiter) {
        if (p + 1 == n) Add(std::string());
        do ++p;
        while (p < n && blank(Value[p]));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::Names(int Index) const {
  std::string s = Strings(Index);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

// A missing name and a name with an empty value both return an empty string; IndexOfName tells
// them apart.
std::string TStrings::Values(std::string_view Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// Splits at the first "=", so "a=b=c" has the value "b=c".
std::string TStrings::ValueFromIndex(int Index) const {
  std::string s = Strings(Index);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

// An empty value removes the line. A replaced line takes the caller's spelling of the name: where
// case is ignored, setting "key" to 2 turns "Key=1" into "key=2".
void TStrings::SetValues(std::string_view Name, const std::string& Value) {
  int i = IndexOfName(Name);
  std::string line = std::string(Name) + "=" + Value;
  if (Value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(line);
  } else {
    SetStrings(i, line);
  }
}

void TStrings::BeginUpdate() {
  // Called while the count is still 0, because TStringList::Changing stays silent at any other
  // count. Nested calls only count.
  if (update_count_ == 0) SetUpdateState(true);
  ++update_count_;
}

void TStrings::EndUpdate() {
  // A surplus call is ignored, so the count cannot go below zero.
  if (update_count_ == 0) return;
  --update_count_;
  if (update_count_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const {
  return AnsiCompareText(S1, S2);
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // The file has been read completely by now, so a failed open or read leaves the existing lines
  // alone.
  SetText(TextFileToCp1250(bytes));
}

void TStrings::SaveToFile(const std::string& FileName) const {
  // The text is built and converted before fmCreate empties the file.
  std::string bytes = Cp1250ToUtf8(Text());
  TFileStream file(FileName, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TStrings::LoadFromStream(TStream* Stream) {
  // Takes what follows the current position, not the whole stream, and the bytes are used without
  // conversion. A position beyond the end gives a negative size, treated as 0.
  int64_t size = Stream->Size() - Stream->Position();
  std::string bytes(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
  int32_t n = bytes.empty() ? 0 : Stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(n));
  SetText(bytes);
}

void TStrings::SaveToStream(TStream* Stream) const {
  std::string text = Text();
  Stream->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

// --- TStringList ---------------------------------------------------------------------

TStringList::~TStringList() {
  // The events are not raised while the list is destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
}

std::string TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<std::size_t>(Index)].String;
}

void TStringList::SetStrings(int Index, const std::string& S) {
  // A replaced line could break the order that the binary search in Find depends on.
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  CheckIndex(Index);
  Changing();
  items_[static_cast<std::size_t>(Index)].String = S;
  Changed();
}

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<std::size_t>(Index)].Object;
}

void TStringList::SetObjects(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  items_[static_cast<std::size_t>(Index)].Object = AObject;
  Changed();
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  // In an unsorted list the line goes to the end. In a sorted one Find overwrites index with the
  // place of an equal line or the insertion point. With dupIgnore the existing index is returned,
  // AObject is not stored and no event is raised.
  int index = Count();
  if (sorted_ && Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) Error("String list does not allow duplicates", 0);
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const std::string& S) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  InsertItem(Index, S, nullptr);
}

// Expects an index already checked by the caller and does not look at sorted_, which is how
// AddObject can insert into a sorted list. The limit is tested before Changing, so a refused line
// raises no event.
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  if (Count() >= MaxListSize) Error("List capacity out of bounds (%d)", Count() + 1);
  Changing();
  items_.insert(items_.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  items_.erase(items_.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  // Swapping with an empty temporary releases the storage too, which clear() need not do.
  std::vector<Item>().swap(items_);
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  ExchangeItems(Index1, Index2);
  Changed();
}

// Checks nothing and raises no events, so QuickSort can call it many times within a single
// Changing and Changed pair.
void TStringList::ExchangeItems(int Index1, int Index2) {
  std::swap(items_[static_cast<std::size_t>(Index1)], items_[static_cast<std::size_t>(Index2)]);
}

int TStringList::IndexOf(std::string_view S) const {
  if (!sorted_) return TStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

// Needs lines ordered by CompareStrings. When nothing matches, Index is where S would have to be
// inserted; an empty list gives 0.
bool TStringList::Find(std::string_view S, int& Index) const {
  bool found = false;
  int l = 0;
  int h = Count() - 1;
  while (l <= h) {
    int i = (l + h) >> 1;
    int c = CompareStrings(items_[static_cast<std::size_t>(i)].String, S);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        // Setting l to i ends the loop at this match. With dupAccept the search goes on to the
        // left for the first equal line: b in a, b, b, c is hit at 1, then a at 0 is smaller, so
        // Index is 1.
        if (duplicates_ != dupAccept) l = i;
      }
    }
  }
  Index = l;
  return found;
}

// Compare gets line numbers, not texts, so it has to read the list as it stands at that moment and
// must not change it. Equal lines may swap their order.
void TStringList::QuickSort(int L, int R, const TStringListSortCompare& Compare) {
  // Hoare partitioning around the middle line; the pivot follows its line
  // through the exchanges. The bounds guards only matter for an
  // inconsistent compare function.
  int i;
  do {
    i = L;
    int j = R;
    int p = (L + R) >> 1;
    do {
      while (i < R && Compare(this, i, p) < 0) ++i;
      while (j > L && Compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeItems(i, j);
        // p is an index, so it must move when its line does: with i 0, j 2 and p 2, the exchange
        // puts the pivot line at 0 and p becomes 0.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // The left part is sorted by recursion, the right part by another round of the outer loop.
    if (L < j) QuickSort(L, j, Compare);
    L = i;
  } while (i < R);
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // A sorted list is left alone, since another order would make Find miss lines.
  if (sorted_ || Count() <= 1 || !Compare) return;
  Changing();
  QuickSort(0, Count() - 1, Compare);
  Changed();
}

void TStringList::Sort() {
  if (Count() <= 1) return;
  Changing();
  QuickSort(0, Count() - 1, [](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[static_cast<std::size_t>(a)].String,
                                list->items_[static_cast<std::size_t>(b)].String);
  });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  // Sorting comes before the flag, so sorted_ is not true while the lines are still out of order.
  // Event handlers run by Sort still see the old state. Switching off keeps the present order.
  if (Value) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (case_sensitive_ == Value) return;
  case_sensitive_ = Value;
  // The order depends on the comparison, so a sorted list has to be sorted again for Find to keep
  // working.
  if (sorted_) Sort();
}

void TStringList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count() || NewCapacity > MaxListSize)
    Error("List capacity out of bounds (%d)", NewCapacity);
  // reserve does not shrink, so a value below the present room has no effect.
  items_.reserve(static_cast<std::size_t>(NewCapacity));
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return case_sensitive_ ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SetValues(std::string_view Name, const std::string& Value) {
  int i = IndexOfName(Name);
  // Adding and deleting work on a sorted list through the base method, but its replacement uses
  // SetStrings, which a sorted list refuses. That case is done below by deleting the line and
  // adding the new one at its sorted place.
  if (!sorted_ || i < 0 || Value.empty()) {
    TStrings::SetValues(Name, Value);
    return;
  }
  BeginUpdate();
  try {
    Delete(i);
    Add(std::string(Name) + "=" + Value);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Runs at the outer BeginUpdate and EndUpdate, both times with the count at 0, so a block raises
// OnChanging once at its start and OnChange once at its end, even if no line changed.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}
