#pragma once
// TDbQuery: the updatable query dataset a form places or a program makes:
// the dataset of abstract_dataset.h with its properties published.

#include "db/components/abstract_dataset.h"

class TDbQuery : public TDbAbstractDataset {
 public:
  explicit TDbQuery(TComponent* AOwner);
};
