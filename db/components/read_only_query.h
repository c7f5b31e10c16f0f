#pragma once
// TDbReadOnlyQuery: the read-only query dataset a form places: the query
// dataset of abstract_ro_dataset.h with its properties published and no
// way to ask for an updatable result.

#include "db/components/abstract_ro_dataset.h"

class TDbReadOnlyQuery : public TDbAbstractRODataset {
 public:
  explicit TDbReadOnlyQuery(TComponent* AOwner);
};
