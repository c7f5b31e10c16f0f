#pragma once
// `TscFileThemeMgr`: the item source of a file theme. It holds the reader of
// the loaded skin file and answers for the 84 skin items the controls read,
// numbered in one table of four groups: colours 0..31, pictures 32..65,
// integers 66..74 and switches 75..83 (SkinItemName).

#include <memory>
#include <string>

#include "platform/rtl/classes.h"

class TBitmap;
class Tsk2SkinFileReader;

constexpr int kSkinColorFirst = 0;
constexpr int kSkinBitmapFirst = 32;
constexpr int kSkinIntegerFirst = 66;
constexpr int kSkinBoolFirst = 75;
constexpr int kSkinItemCount = 84;

// The name of skin item `Number` (0..83), e.g. "SKIN2_FORMCOLOR"; null
// outside the table.
const char* SkinItemName(int Number);

class TscFileThemeMgr : public TObject {
 public:
  TscFileThemeMgr();
  ~TscFileThemeMgr() override;

  // Loads the skin file. A file that does not exist changes nothing and
  // gives false. Otherwise the current reader goes and a new one reads the
  // file: true when it loaded; false, with no reader, when the password
  // did not fit or the file could not be read (LastError then says why).
  bool LoadFromFile(const std::string& FileName, const std::string& Password);
  // Why the last load gave false ("" after a successful one).
  const std::string& LastError() const { return lastError_; }
  Tsk2SkinFileReader* Reader() const { return reader_.get(); }

  // The items by their number within their group. With a reader: the
  // reader's value, -1 (colours and integers), null or false when the file
  // lacks the item or the number is outside the table; without a reader:
  // 0, null, 0 and false.
  int GetColor(int Index) const;
  TBitmap* GetBitmap(int Index) const;
  int GetInteger(int Index) const;
  bool GetBool(int Index) const;

 private:
  std::unique_ptr<Tsk2SkinFileReader> reader_;
  std::string lastError_;
};
