// A data-set resolver for the parser tests: data sets are defined by the test with their
// variables, handles are records that the test can inspect (name, mode, options as the parser
// handed them over).
//
// Rules: a name whose upper-cased text contains "BAD" is refused; options that contain "BOGUS"
// are refused; an input whose name was not defined has no variables (reading them fails).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/lang/data_set_resolver.h"
#include "host/lang/statement_lexer.h"

namespace qor::test {

struct FakeDataSet {
  std::string name;  // as the parser handed it over
  lang::DataSetMode mode = lang::DataSetMode::input;
  bool has_options = false;
  std::string options;
};

class FakeDataSets : public lang::DataSetResolver {
 public:
  // Defines data set `name` (one-level, any case) with `variables`.
  void define(const std::string& name, std::vector<lang::VariableInfo> variables) {
    defined_[lang::upper_ascii(name)] = std::move(variables);
  }

  QorDataSet* name_data_set(const lang::DataSetRequest& request, std::string& error) override {
    if (lang::upper_ascii(request.name).find("BAD") != std::string::npos) {
      error = "The data set name " + std::string(request.name) + " is not valid.";
      return nullptr;
    }
    if (lang::upper_ascii(request.options).find("BOGUS") != std::string::npos) {
      error = "The data-set options of " + std::string(request.name) + " are not valid.";
      return nullptr;
    }
    handles.push_back(
        FakeDataSet{std::string(request.name), request.mode, request.has_options, std::string(request.options)});
    return handle(handles.back());
  }

  bool variables(QorDataSet* data_set, std::vector<lang::VariableInfo>& variables, std::string& error) override {
    auto found = defined_.find(lang::upper_ascii(of(data_set).name));
    if (found == defined_.end()) {
      error = "Data set " + display_name(data_set) + " does not exist.";
      return false;
    }
    variables = found->second;
    return true;
  }

  std::string display_name(QorDataSet* data_set) override { return "WORK." + lang::upper_ascii(of(data_set).name); }

  QorDataSet* default_input(std::string& error) override {
    if (last_created.empty()) return nullptr;
    return name_data_set({last_created, lang::DataSetMode::input, false, {}}, error);
  }

  QorDataSet* default_output(std::string& error) override {
    return name_data_set({"DATA1", lang::DataSetMode::output, false, {}}, error);
  }

  static const FakeDataSet& of(const QorDataSet* data_set) { return *reinterpret_cast<const FakeDataSet*>(data_set); }

  std::string last_created;         // the default input; empty when no data set was created
  std::deque<FakeDataSet> handles;  // every handle made, in order

 private:
  static QorDataSet* handle(FakeDataSet& data_set) { return reinterpret_cast<QorDataSet*>(&data_set); }
  std::map<std::string, std::vector<lang::VariableInfo>> defined_;
};

}  // namespace qor::test
