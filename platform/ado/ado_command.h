#pragma once
// TAdoCommand: a text (or a stored procedure's name) with its parameters,
// run on its active connection. Parameters are given in order with their
// data type, direction, size and value; input values travel bound to the
// data source (never pasted into the text); output values are read back
// into the parameters after the execution.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ado_types.h"
#include "platform/rtl/variant.h"

class TAdoConnection;
class TAdoRecordset;

class TAdoParameter {
 public:
  TAdoParameter(std::string name, int32_t type, int32_t direction, int32_t size, Variant value)
      : name_(std::move(name)), type_(type), direction_(direction), size_(size),
        value_(std::move(value)) {}
  const std::string& Name() const { return name_; }
  int32_t Type() const { return type_; }
  void SetType(int32_t type) { type_ = type; }
  int32_t Direction() const { return direction_; }
  void SetDirection(int32_t direction) { direction_ = direction; }
  int32_t Size() const { return size_; }
  void SetSize(int32_t size) { size_ = size; }
  const Variant& Value() const { return value_; }
  void SetValue(Variant value) { value_ = std::move(value); }

 private:
  std::string name_;
  int32_t type_;
  int32_t direction_;
  int32_t size_;
  Variant value_;
};

class TAdoParameters {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By 0-based index; EComError outside the collection.
  TAdoParameter& Item(int32_t index);
  void Append(std::shared_ptr<TAdoParameter> parameter) { items_.push_back(std::move(parameter)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::shared_ptr<TAdoParameter>> items_;
};

class TAdoCommand {
 public:
  void SetCommandText(std::string text) { text_ = std::move(text); paramCount_ = -1; }
  const std::string& CommandText() const { return text_; }
  void SetPrepared(bool value) { prepared_ = value; }
  bool Prepared() const { return prepared_; }
  void SetActiveConnection(std::shared_ptr<TAdoConnection> connection) {
    connection_ = std::move(connection);
  }
  const std::shared_ptr<TAdoConnection>& ActiveConnection() const { return connection_; }
  void SetCommandType(int32_t type) { commandType_ = type; }
  int32_t CommandType() const { return commandType_; }
  TAdoParameters& Parameters() { return parameters_; }

  std::shared_ptr<TAdoParameter> CreateParameter(const std::string& name, int32_t type,
                                                 int32_t direction, int32_t size,
                                                 const Variant& value) {
    return std::make_shared<TAdoParameter>(name, type, direction, size, value);
  }

  // Runs the command. The result is an open record set for rows, a closed
  // one otherwise (adExecuteNoRecords: null); `recordsAffected` gets the
  // count of changed rows. Output parameters hold their values afterwards.
  // `cursorType` adOpenForwardOnly: the rows come through a forward-only
  // cursor where no parameter is an output one (else the static cursor).
  std::shared_ptr<TAdoRecordset> Execute(int64_t& recordsAffected, int32_t options = -1,
                                         int32_t maxRecords = 0,
                                         int32_t cursorType = adOpenStatic);
  // The number of parameter markers the data source finds in the text
  // (prepares it); stands for the command's parameter descriptions.
  int32_t DescribedParameterCount();

 private:
  std::string StatementText() const;
  std::string text_;
  bool prepared_ = false;
  std::shared_ptr<TAdoConnection> connection_;
  int32_t commandType_ = adCmdText;
  TAdoParameters parameters_;
  int32_t paramCount_ = -1;
};
