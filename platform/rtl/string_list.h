#pragma once
// String lists: TStrings, the abstract list of text lines each carrying an
// object slot, and TStringList, its stored implementation with sorting,
// duplicates handling and change events.
//
// The object slot of a line holds a TObject* or, instead, an integer tag
// (Tags/SetTags/AddTagged read and write the same slot). The list never
// frees the objects.
//
// Text rules:
//   Text        every line followed by CR LF ("" for no lines)
//   SetText     splits at CR, LF and CR LF; a final line without a break is
//               kept, a trailing break adds no empty line; one update block
//   Names(i)    the part of line i before its first "=", "" without "="
//   Values(n)   the part after the first "=" of the first line whose name
//               equals n (CompareStrings: case-insensitive unless
//               CaseSensitive); "" when there is none
//   SetValues   replaces that line by "n=v" or appends it; an empty value
//               deletes the line
//   CommaText   lines separated by ","; a line that contains a blank, a
//               control character, '"' or "," is quoted with '"' (inner
//               quotes doubled); a single empty line gives '""'. Reading
//               splits at "," and at blanks outside quotes; a "," at the end
//               adds an empty line
//
// Change protocol (TStringList): every change calls Changing before and
// Changed after it; these fire OnChanging/OnChange only while no update is
// open. BeginUpdate/EndUpdate nest; the first BeginUpdate calls Changing and
// the last EndUpdate calls Changed.
//
// Files: LoadFromFile/SaveToFile read and write UTF-8 (the text people edit)
// and convert to and from the system's cp1250 text; a file that is not valid
// UTF-8 is taken as cp1250 bytes. Streams carry the cp1250 bytes as they are.
// Files whose bytes matter as they are (mail messages, whose parts name their
// own charsets) are read through a stream, not with LoadFromFile.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/classes.h"

class TStream;
class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  TStrings() = default;

  // --- Access (the abstract core) -------------------------------------------
  virtual int Count() const = 0;
  // Line `Index`; EListError "List index out of bounds (%d)" outside.
  virtual std::string Strings(int Index) const = 0;
  virtual void SetStrings(int Index, const std::string& S);
  virtual TObject* Objects(int Index) const;
  virtual void SetObjects(int Index, TObject* AObject);
  intptr_t Tags(int Index) const { return reinterpret_cast<intptr_t>(Objects(Index)); }
  void SetTags(int Index, intptr_t Tag) { SetObjects(Index, reinterpret_cast<TObject*>(Tag)); }
  std::string operator[](int Index) const { return Strings(Index); }

  // --- Changes -----------------------------------------------------------------
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  int AddTagged(const std::string& S, intptr_t Tag) {
    return AddObject(S, reinterpret_cast<TObject*>(Tag));
  }
  void Append(const std::string& S) { Add(S); }
  // Adds the lines and objects of `Source` in one update block.
  virtual void AddStrings(const TStrings* Source);
  virtual void Insert(int Index, const std::string& S) = 0;
  void InsertObject(int Index, const std::string& S, TObject* AObject);
  void InsertTagged(int Index, const std::string& S, intptr_t Tag) {
    InsertObject(Index, S, reinterpret_cast<TObject*>(Tag));
  }
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);

  // Copies lines and objects from another TStrings (one update block);
  // other sources go to TPersistent::Assign.
  void Assign(TPersistent* Source) override;
  // Same number of lines and the same lines (bytes).
  bool Equals(const TStrings* Other) const;

  // --- Searches ------------------------------------------------------------------
  // The first line equal to S under CompareStrings, or -1.
  virtual int IndexOf(std::string_view S) const;
  // The first line whose name (before "=") equals Name, or -1.
  virtual int IndexOfName(std::string_view Name) const;
  int IndexOfObject(const TObject* AObject) const;

  // --- Whole-list texts ------------------------------------------------------
  virtual std::string Text() const;
  virtual void SetText(std::string_view Value);
  std::string CommaText() const;
  void SetCommaText(std::string_view Value);
  // As CommaText with Delimiter and QuoteChar.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view Value);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char Value) { delimiter_ = Value; }
  char QuoteChar() const { return quote_char_; }
  void SetQuoteChar(char Value) { quote_char_ = Value; }

  // --- name=value lines -----------------------------------------------------
  std::string Names(int Index) const;
  std::string Values(std::string_view Name) const;
  virtual void SetValues(std::string_view Name, const std::string& Value);
  // The part of line Index after its first "=" ("" without "=").
  std::string ValueFromIndex(int Index) const;

  // --- Updates --------------------------------------------------------------
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

  // --- Files and streams ------------------------------------------------------
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName) const;
  // Reads from the stream's position to its end and sets Text.
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream) const;

  // Compares two lines for searches; the base is AnsiCompareText.
  virtual int CompareStrings(std::string_view S1, std::string_view S2) const;

 protected:
  // Called with true by the first BeginUpdate and false by the last
  // EndUpdate.
  virtual void SetUpdateState(bool Updating);
  [[noreturn]] static void Error(const char* Msg, int Data);

 private:
  std::string DelimitedTextWith(char delimiter, char quote) const;
  void SetDelimitedTextWith(std::string_view Value, char delimiter, char quote);

  int update_count_ = 0;
  char delimiter_ = ',';
  char quote_char_ = '"';
};

// How CustomSort compares: negative, zero or positive for lines Index1 and
// Index2 of List.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Strings(int Index) const override;
  // A sorted list raises EListError "Operation not allowed on sorted list".
  void SetStrings(int Index, const std::string& S) override;
  TObject* Objects(int Index) const override;
  void SetObjects(int Index, TObject* AObject) override;

  int Add(const std::string& S) override { return AddObject(S, nullptr); }
  // On a sorted list the line goes to its sorted place: with dupIgnore an
  // equal line makes Add return that line's index and add nothing; with
  // dupError it raises EListError "String list does not allow duplicates".
  int AddObject(const std::string& S, TObject* AObject) override;
  // A sorted list raises EListError "Operation not allowed on sorted list".
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;

  int IndexOf(std::string_view S) const override;
  // Binary search of a sorted list: true when S is there; Index receives its
  // position (the first of equal lines unless dupAccept) or the place where
  // S would go.
  virtual bool Find(std::string_view S, int& Index) const;
  // Quicksort (not stable) by CompareStrings.
  virtual void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return sorted_; }
  // Turning it on sorts the list.
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool CaseSensitive() const { return case_sensitive_; }
  // A sorted list is sorted again when this changes.
  void SetCaseSensitive(bool Value);
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int NewCapacity);

  // AnsiCompareStr when CaseSensitive, else AnsiCompareText.
  int CompareStrings(std::string_view S1, std::string_view S2) const override;
  // On a sorted list a replaced line moves to its sorted place.
  void SetValues(std::string_view Name, const std::string& Value) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  // Run after and before every change; they raise the events only while no
  // update is open. Overrides must call the inherited ones for the events.
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  // Inserts without the sorted check (the sorted Add uses it).
  virtual void InsertItem(int Index, const std::string& S, TObject* AObject);

 private:
  struct Item {
    std::string String;
    TObject* Object;
  };
  void CheckIndex(int Index) const;
  void ExchangeItems(int Index1, int Index2);
  void QuickSort(int L, int R, const TStringListSortCompare& Compare);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
