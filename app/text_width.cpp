/*
 * Looks up column widths in information_schema and turns the first text that exceeds its column
 * into a message for the user, so that a caller can stop before writing.
 */
#include "app/text_width.h"

#include <exception>

#include "app/sql_helpers.h"

int ColumnWidth(TDbConnection* Connection, const std::string& Table, const std::string& Column) {
  const std::vector<std::string> width = FirstColumn(
      Connection,
      "select character_maximum_length from information_schema.columns where table_schema = "
      "database() and table_name = :t and column_name = :c",
      {{"t", Table}, {"c", Column}});
  if (width.empty() || width.front().empty()) return -1;
  try {
    // A longtext column reports 4294967295, which does not fit an int: stoi throws and the column
    // counts as unlimited.
    return std::stoi(width.front());
  } catch (const std::exception&) {
    return -1;  // wider than any text of the program
  }
}

std::string TextTooLongText(const std::string& What, std::size_t Length, int Width) {
  return What + " je příliš dlouhý: má " + std::to_string(Length) + " znaků, databáze jich pojme " +
         "nejvýše " + std::to_string(Width) + ".\r\nZkraťte ho; nic nebylo uloženo.";
}

std::string TextsTooLong(TDbConnection* Connection, const std::string& Table,
                         const std::vector<TTextForColumn>& Texts) {
  for (const TTextForColumn& t : Texts) {
    const int width = ColumnWidth(Connection, Table, t.Column);
    // A negative width skips the test, as -1 cast to size_t would be a huge number. With width 50,
    // 50 characters pass and 51 are refused.
    if (width >= 0 && t.Text.size() > static_cast<std::size_t>(width))
      return TextTooLongText(t.What, t.Text.size(), width);
  }
  return "";
}
