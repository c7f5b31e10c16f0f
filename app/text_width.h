#pragma once
// Texts the program writes into text columns of the shared tables: the
// program's session runs without the server's strict mode, in which the
// server would cut a text longer than its column without a word. Each
// command checks its texts against the widths the server gives for the
// columns before it writes anything, and the user is told in Czech which
// text is too long.
//
// Thread rule: user-interface thread (the connection component's).

#include <cstddef>
#include <string>
#include <vector>

class TDbConnection;

// A text for a column of a table, and what the user calls it.
struct TTextForColumn {
  std::string Column;
  std::string Text;  // cp1250: one byte per character
  std::string What;  // "Název směsi"
};

// The width of a text column (in characters) of the connection's database
// as the server defines it; -1 when the server names no such column or
// gives no width (a text of any length fits then). Database errors
// propagate.
int ColumnWidth(TDbConnection* Connection, const std::string& Table, const std::string& Column);

// What the user reads about a text of `Length` characters for a column of
// `Width`.
std::string TextTooLongText(const std::string& What, std::size_t Length, int Width);

// "" when every text fits its column of `Table`; else the message about
// the first one that does not. Database errors propagate.
std::string TextsTooLong(TDbConnection* Connection, const std::string& Table,
                         const std::vector<TTextForColumn>& Texts);
