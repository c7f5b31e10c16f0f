#pragma once
// The read-only query dataset walk the database benchmarks share: every
// field of every record of the benchmarks' ten-column table read as its
// type reads (the same typed reads as the raw readers and ReadAll), on a
// connection component each engine sets up in its own QueryDataset.

#include <string>

#include "bench/typed_reads.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"

namespace typed_reads {

// Walks an open query dataset to its end.
inline void WalkQuery(TDbReadOnlyQuery& query, Sink& sink) {
  TField* id = query.FieldByName("id");
  TField* qty = query.FieldByName("qty");
  TField* name = query.FieldByName("name");
  TField* price = query.FieldByName("price");
  TField* made = query.FieldByName("made");
  TField* note = query.FieldByName("note");
  TField* ratio = query.FieldByName("ratio");
  auto* big = static_cast<TLargeintField*>(query.FieldByName("big"));
  TField* small = query.FieldByName("small");
  TField* code = query.FieldByName("code");
  while (!query.Eof()) {
    sink.Integers += id->AsInteger() + qty->AsInteger();
    sink.Bytes += name->AsString().size();
    sink.Floats += price->AsFloat();
    sink.Floats += made->AsDateTime();
    sink.Bytes += note->AsString().size();
    sink.Floats += ratio->AsFloat();
    sink.Integers += big->AsLargeInt() + small->AsInteger();
    sink.Bytes += code->AsString().size();
    query.Next();
  }
}

// A read-only query dataset on a connection component of its own; an
// engine's QueryDataset sets the component up and gives the query's text.
struct TQueryWalk {
  TDbConnection Connection{nullptr};
  TDbReadOnlyQuery Dataset{nullptr};

  // Takes the query once the connection is set up.
  void UseQuery(const std::string& sql) {
    Dataset.SetConnection(&Connection);
    Dataset.SQL()->SetText(sql);
  }
  // Opens the dataset, reads every field of every record, closes it.
  void Read(Sink& sink) {
    Dataset.Open();
    WalkQuery(Dataset, sink);
    Dataset.Close();
  }
};

}  // namespace typed_reads
