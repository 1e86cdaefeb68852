// Implements the metadata sidecar (see sidecar.h).
#include "host/data/sidecar.h"

#include <cmath>

#include "host/data/json.h"
#include "host/data/name_set.h"
#include "host/formats/format_spec.h"

namespace qor::data {
namespace {

using Kind = JsonValue::Kind;

// All three properties are always written, even a width or decimals of 0, which format() reads
// back.
JsonValue format_object(const FormatSpec& f) {
  JsonValue o = JsonValue::make_object();
  o.set("name", JsonValue::make_string(f.name));
  o.set("width", JsonValue::make_number(f.width));
  o.set("decimals", JsonValue::make_number(f.decimals));
  return o;
}

// The label and formats are written only when set; qor:length only for character variables, since
// the reader gives numeric ones their fixed length itself.
JsonValue column_object(const Variable& v) {
  JsonValue c = JsonValue::make_object();
  c.set("name", JsonValue::make_string(v.name));
  if (!v.label.empty()) c.set("titles", JsonValue::make_string(v.label));
  bool numeric = v.type == VarType::numeric;
  c.set("datatype", JsonValue::make_string(numeric ? "number" : "string"));
  if (!numeric) c.set("qor:length", JsonValue::make_number(v.length));
  if (!v.format.empty()) c.set("qor:format", format_object(v.format));
  if (!v.informat.empty()) c.set("qor:informat", format_object(v.informat));
  return c;
}

// Reads the sidecar's vocabulary; every failure names the column it is about.
class SidecarReader {
 public:
  SidecarReader(const std::string& display, DataError& error) : display_(display), error_(error) {}

  // Document-level errors come before column_ is set, so their message has no column prefix; meta
  // is filled one variable at a time.
  bool table(const JsonValue& doc, DataSetMeta& meta) {
    if (!doc.is(Kind::object)) return bad("the document is not a JSON object");
    if (!optional_text(doc, "qor:type", meta.type, kMaxTypeLength)) return false;
    if (!optional_text(doc, "qor:label", meta.label, kMaxLabelLength)) return false;
    const JsonValue* schema = doc.find("tableSchema");
    const JsonValue* columns = schema != nullptr ? schema->find("columns") : nullptr;
    if (columns == nullptr || !columns->is(Kind::array)) {
      return bad("tableSchema.columns is missing or not an array");
    }
    NameSet names;
    for (const JsonValue& c : columns->items()) {
      // Set before the column is read so every error names it: the first column gives "column 1:
      // ".
      column_ = static_cast<int>(meta.variables.size()) + 1;
      Variable v;
      if (!column(c, v)) return false;
      // A non-zero result from names.add is treated as a name already seen.
      if (names.add(v.name) != 0) return bad("the name " + v.name + " is repeated");
      meta.variables.push_back(std::move(v));
    }
    return true;
  }

 private:
  // Errors carry line and column 0: the place is given in words by the column prefix.
  bool bad(std::string what) {
    std::string where = column_ > 0 ? "column " + std::to_string(column_) + ": " : "";
    return fail(error_, ErrorKind::sidecar_invalid, display_, 0, 0, where + what);
  }

  bool optional_text(const JsonValue& obj, std::string_view key, std::string& out, size_t max_length) {
    const JsonValue* v = obj.find(key);
    if (v == nullptr) return true;
    if (!v->is(Kind::string) || v->as_string().size() > max_length) {
      return bad(std::string(key) + " must be a text of at most " + std::to_string(max_length) + " bytes");
    }
    out = v->as_string();
    return true;
  }

  bool whole_number(const JsonValue& obj, std::string_view key, int32_t low, int32_t high, int32_t& out) {
    const JsonValue* v = obj.find(key);
    if (v == nullptr) return true;
    // A value that is not a number becomes -1e300, below any `low`, so it fails with the same
    // message as one out of range; 8.5 fails on the floor test.
    double d = v->is(Kind::number) ? v->as_number() : -1e300;
    if (d != std::floor(d) || d < low || d > high) {
      return bad(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high));
    }
    // The range check above keeps d within int32_t.
    out = static_cast<int32_t>(d);
    return true;
  }

  bool format(const JsonValue& obj, std::string_view key, FormatSpec& out) {
    const JsonValue* f = obj.find(key);
    if (f == nullptr) return true;
    if (!f->is(Kind::object)) return bad(std::string(key) + " must be an object");
    if (!optional_text(*f, "name", out.name, kMaxNameLength)) return false;
    // Upper-cased after reading, so "date" reads as "DATE"; a missing name leaves `out.name` as it
    // was.
    out.name = upper_name(out.name);
    // A missing width or decimals leaves its value unchanged; decimals run from 0 to 99.
    return whole_number(*f, "width", 0, kMaxCharLength, out.width) && whole_number(*f, "decimals", 0, 99, out.decimals);
  }

  bool datatype(const JsonValue& c, VarType& type) {
    const JsonValue* d = c.find("datatype");
    // The {"base": name} form; an object without "base" leaves d null and so reads as string, and
    // a non-string datatype gives "" and fails.
    if (d != nullptr && d->is(Kind::object)) d = d->find("base");
    std::string name = d == nullptr ? "string" : d->is(Kind::string) ? d->as_string() : "";
    if (name == "string") {
      type = VarType::character;
    } else if (name == "number" || name == "double" || name == "decimal" || name == "integer" || name == "float") {
      type = VarType::numeric;
    } else {
      return bad("datatype must be number or string");
    }
    return true;
  }

  bool label(const JsonValue& c, std::string& out) {
    const JsonValue* t = c.find("titles");
    // Only the first item of an array is taken, and it must itself be a string; an empty array
    // stays an array and fails the check below.
    if (t != nullptr && t->is(Kind::array) && !t->items().empty()) t = &t->items()[0];
    if (t == nullptr) return true;
    if (!t->is(Kind::string) || t->as_string().size() > kMaxLabelLength) {
      return bad("titles must be a text of at most " + std::to_string(kMaxLabelLength) + " bytes");
    }
    out = t->as_string();
    return true;
  }

  bool column(const JsonValue& c, Variable& v) {
    if (!c.is(Kind::object)) return bad("the column is not an object");
    const JsonValue* name = c.find("name");
    if (name == nullptr || !name->is(Kind::string) || !valid_name(name->as_string())) {
      return bad("the column has no valid name");
    }
    v.name = name->as_string();
    if (!datatype(c, v.type) || !label(c, v.label)) return false;
    if (!format(c, "qor:format", v.format) || !format(c, "qor:informat", v.informat)) {
      return false;
    }
    // The length is preset so a missing qor:length passes; a given one must equal kNumericLength.
    if (v.type == VarType::numeric) {
      v.length = kNumericLength;
      return whole_number(c, "qor:length", kNumericLength, kNumericLength, v.length);
    }
    // Checked here because whole_number accepts a missing key.
    if (c.find("qor:length") == nullptr) return bad("qor:length is missing for " + v.name);
    return whole_number(c, "qor:length", 1, kMaxCharLength, v.length);
  }

  const std::string& display_;
  DataError& error_;
  // 0 while the document itself is read, then the 1-based column being read.
  int column_ = 0;
};

}  // namespace

// The columns are written in the order of meta.variables, which table() reads back in the same
// order.
std::string write_sidecar(const DataSetMeta& meta, std::string_view csv_file_name) {
  JsonValue doc = JsonValue::make_object();
  doc.set("@context", JsonValue::make_string("http://www.w3.org/ns/csvw"));
  doc.set("url", JsonValue::make_string(std::string(csv_file_name)));
  if (!meta.type.empty()) doc.set("qor:type", JsonValue::make_string(meta.type));
  if (!meta.label.empty()) doc.set("qor:label", JsonValue::make_string(meta.label));
  JsonValue columns = JsonValue::make_array();
  for (const Variable& v : meta.variables) columns.push(column_object(v));
  JsonValue schema = JsonValue::make_object();
  schema.set("columns", std::move(columns));
  doc.set("tableSchema", std::move(schema));
  return write_json(doc);
}

namespace {

// Whether the host shows (or, for an informat, reads) values through the name `name`.
bool is_known_format(const std::string& name, formats::FormatKind kind) {
  // A name counts as known only when it parses and names a format the host has.
  formats::FormatSpec spec;
  return formats::parse_format_name(name, kind, &spec) == formats::LookupStatus::kOk &&
         spec.id != formats::FormatId::kUnknown;
}

}  // namespace

// Format and informat are checked apart, so one variable can give two sentences.
std::vector<std::string> unknown_format_names(const DataSetMeta& meta, const std::string& display_name) {
  std::vector<std::string> sentences;
  for (const Variable& v : meta.variables) {
    if (!v.format.name.empty() && !is_known_format(v.format.name, formats::FormatKind::kFormat)) {
      sentences.push_back(display_name + ": the format " + v.format.name + " of variable " + v.name +
                          " is not known to the host; it is kept but not used.");
    }
    if (!v.informat.name.empty() && !is_known_format(v.informat.name, formats::FormatKind::kInformat)) {
      sentences.push_back(display_name + ": the informat " + v.informat.name + " of variable " + v.name +
                          " is not known to the host; it is kept but not used.");
    }
  }
  return sentences;
}

bool read_sidecar(std::string_view text, const std::string& display_name, DataSetMeta& meta, DataError& error) {
  // Cleared first so a parse failure leaves meta empty; a JSON error keeps its own line and
  // column.
  meta = DataSetMeta{};
  JsonValue doc;
  JsonParseError parse_error;
  if (!parse_json(text, doc, parse_error)) {
    return fail(error, ErrorKind::sidecar_invalid, display_name, parse_error.line, parse_error.column,
                parse_error.what);
  }
  SidecarReader reader(display_name, error);
  if (!reader.table(doc, meta)) {
    // Cleared again: table() may have added variables before the bad one.
    meta = DataSetMeta{};
    return false;
  }
  return true;
}

}  // namespace qor::data
