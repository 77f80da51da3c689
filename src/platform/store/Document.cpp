/*
 * Builds document writes, checks them, applies them to a document in memory and carries them to
 * and from JSON. A Write without a mask replaces all fields, while one with a mask touches only
 * the paths it lists; increments come on top of either. applyWrite runs checkWrite first, then
 * tests the precondition, and only then changes the document. fromJson checks the shape of the
 * JSON only, so a Write it returns can still be refused by checkWrite.
 */
#include "platform/store/Document.h"

#include <limits>

namespace store {

namespace {

using nlohmann::json;

// One prefix is shared by the whole recursion, so each push is matched by a pop before the next
// name.
void collectLeaves(const Fields& map, FieldPath& prefix, std::vector<FieldPath>& out) {
    for (const auto& [name, value] : map.items()) {
        prefix.push_back(name);
        // An empty map counts as a leaf, otherwise a merge would lose it: {"a": {"b": 1, "c": {}}}
        // gives the paths a/b and a/c.
        if (value.is_object() && !value.empty())
            collectLeaves(value, prefix, out);
        else
            out.push_back(prefix);
        prefix.pop_back();
    }
}

// Only integers, strings and maps of them; depth is bounded by the caller's data (JSON parsing of
// the outbox bounds it there).
bool storable(const Fields& value) {
    // Floating-point numbers, booleans, nulls and arrays all end up refused, at whatever depth
    // they are.
    if (value.is_number_integer() || value.is_string()) return true;
    if (!value.is_object()) return false;
    for (const auto& item : value.items())
        if (!storable(item.value())) return false;
    return true;
}

// The value at `path` (null when missing); parents are not made.
const Fields* find(const Fields& map, const FieldPath& path) {
    // An empty path gives the map itself. The result points into the map, so it is good only until
    // the map changes.
    const Fields* at = &map;
    for (const std::string& name : path) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(name);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

// The slot at `path`, making maps on the way; a non-map in the way is replaced by a map, as a
// masked write through it would.
Fields& slot(Fields& map, const FieldPath& path) {
    // A name that is missing is inserted as null, which the caller must overwrite. With {"a": 1}
    // and the path a/b, the 1 is lost and the map becomes {"a": {"b": null}}.
    Fields* at = &map;
    for (const std::string& name : path) {
        if (!at->is_object()) *at = Fields::object();
        at = &(*at)[name];
    }
    return *at;
}

// Does nothing when a parent is missing or isn't a map. A parent left empty stays: removing a/b
// from {"a": {"b": 1}} leaves {"a": {}}.
void erase(Fields& map, const FieldPath& path) {
    if (path.empty()) return;
    Fields* at = &map;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (!at->is_object()) return;
        auto it = at->find(path[i]);
        if (it == at->end()) return;
        at = &*it;
    }
    if (at->is_object()) at->erase(path.back());
}

// A path is stored as an array of names, not as joined text, so a name containing a separator
// stays one name.
json pathJson(const FieldPath& path) { return json(path); }

std::optional<FieldPath> pathFrom(const json& j) {
    if (!j.is_array() || j.empty()) return std::nullopt;
    FieldPath path;
    for (const json& part : j) {
        if (!part.is_string()) return std::nullopt;
        path.push_back(part.get<std::string>());
    }
    return path;
}

}  // namespace

Write Write::set(DocumentPath document, Fields fields) {
    Write w;
    w.document = std::move(document);
    w.fields = std::move(fields);
    return w;
}

// Fields, mask and increments must stay unset, as checkWrite refuses a deletion that has any of
// them.
Write Write::deletion(DocumentPath document) {
    Write w;
    w.document = std::move(document);
    w.remove = true;
    return w;
}

Write Write::merge(DocumentPath document, Fields fields) {
    Write w;
    w.document = std::move(document);
    // Taken before the fields are moved from. Empty fields give a mask that is present but empty,
    // so an existing document keeps its fields, where set() would clear them.
    w.mask = leafPaths(fields);
    w.fields = std::move(fields);
    return w;
}

// Increments add up in the order of the calls, also when they name the same field.
Write& Write::increment(FieldPath field, std::int64_t by) {
    increments.push_back({std::move(field), by});
    return *this;
}

// A write holds one precondition, so a later call replaces an earlier one.
Write& Write::require(Precondition p) {
    precondition = p;
    return *this;
}

std::vector<FieldPath> leafPaths(const Fields& fields) {
    std::vector<FieldPath> out;
    FieldPath prefix;
    if (fields.is_object()) collectLeaves(fields, prefix, out);
    return out;
}

const char* codeName(Code code) {
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // new code; a value outside the list reaches "UNKNOWN".
    switch (code) {
        case Code::Ok: return "OK";
        case Code::InvalidArgument: return "INVALID_ARGUMENT";
        case Code::FailedPrecondition: return "FAILED_PRECONDITION";
        case Code::PermissionDenied: return "PERMISSION_DENIED";
        case Code::NotFound: return "NOT_FOUND";
        case Code::Aborted: return "ABORTED";
        case Code::Unavailable: return "UNAVAILABLE";
        case Code::DeadlineExceeded: return "DEADLINE_EXCEEDED";
        case Code::ResourceExhausted: return "RESOURCE_EXHAUSTED";
        case Code::Internal: return "INTERNAL";
    }
    return "UNKNOWN";
}

json Write::toJson() const {
    json j = {{"collection", document.collection}, {"id", document.id}, {"fields", fields}};
    if (remove) j["delete"] = true;
    // An empty mask is still written, as []. Left out, it would be read back as no mask, and the
    // write would then replace all fields.
    if (mask) {
        json m = json::array();
        for (const FieldPath& p : *mask) m.push_back(pathJson(p));
        j["mask"] = std::move(m);
    }
    if (!increments.empty()) {
        json inc = json::array();
        for (const Increment& i : increments) inc.push_back({{"field", pathJson(i.field)}, {"by", i.by}});
        j["increments"] = std::move(inc);
    }
    // One key holds every kind: text for exists and missing, an integer for an update time.
    switch (precondition.kind) {
        case Precondition::Kind::None: break;
        case Precondition::Kind::Exists: j["precondition"] = "exists"; break;
        case Precondition::Kind::Missing: j["precondition"] = "missing"; break;
        case Precondition::Kind::UpdatedAt: j["precondition"] = precondition.updateTime; break;
    }
    return j;
}

// A malformed part rejects the whole write instead of being skipped, since dropping a mask, for
// one, would turn a merge into a full replacement. Unknown keys are ignored.
std::optional<Write> Write::fromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto collection = j.find("collection"), id = j.find("id"), fields = j.find("fields");
    if (collection == j.end() || !collection->is_string() || id == j.end() || !id->is_string() || fields == j.end() ||
        !fields->is_object())
        return std::nullopt;
    Write w;
    w.document = {collection->get<std::string>(), id->get<std::string>()};
    w.fields = *fields;
    if (auto d = j.find("delete"); d != j.end()) {
        if (!d->is_boolean()) return std::nullopt;
        w.remove = d->get<bool>();
    }
    if (auto m = j.find("mask"); m != j.end()) {
        if (!m->is_array()) return std::nullopt;
        // Made before the loop so that [] gives an empty mask and not an absent one.
        w.mask.emplace();
        for (const json& p : *m) {
            auto path = pathFrom(p);
            if (!path) return std::nullopt;
            w.mask->push_back(std::move(*path));
        }
    }
    if (auto inc = j.find("increments"); inc != j.end()) {
        if (!inc->is_array()) return std::nullopt;
        for (const json& i : *inc) {
            // The contains() tests must come first: operator[] on a const json object requires the
            // key to exist.
            if (!i.is_object() || !i.contains("field") || !i.contains("by") || !i["by"].is_number_integer())
                return std::nullopt;
            auto path = pathFrom(i["field"]);
            if (!path) return std::nullopt;
            w.increments.push_back({std::move(*path), i["by"].get<std::int64_t>()});
        }
    }
    if (auto p = j.find("precondition"); p != j.end()) {
        if (*p == "exists") w.precondition = {Precondition::Kind::Exists, 0};
        else if (*p == "missing") w.precondition = Precondition::missing();
        else if (p->is_number_integer()) w.precondition = Precondition::updatedAt(p->get<std::int64_t>());
        else return std::nullopt;
    }
    return w;
}

// Looks only at the write, never at a document, so it can run before the document is known.
Status checkWrite(const Write& w) {
    if (w.document.collection.empty() || w.document.id.empty())
        return Status::error(Code::InvalidArgument, "a document needs a collection and an id");
    if (!w.fields.is_object() || !storable(w.fields))
        return Status::error(Code::InvalidArgument,
                             "fields of " + w.document.text() + " may hold only integers, strings and maps");
    if (w.mask)
        for (const FieldPath& path : *w.mask)
            if (path.empty()) return Status::error(Code::InvalidArgument, "an empty field path");
    for (const Increment& inc : w.increments)
        if (inc.field.empty()) return Status::error(Code::InvalidArgument, "an empty field path");
    if (w.remove && (!w.fields.empty() || w.mask || !w.increments.empty()))
        return Status::error(Code::InvalidArgument, "a deletion of " + w.document.text() + " can't also write fields");
    return {};
}

// On an error the document is left as it was, because checkWrite has refused empty paths before
// the loops below start changing fields. updateTime is compared here but not advanced.
Status applyWrite(const Write& w, Document& doc) {
    if (Status s = checkWrite(w); !s.ok()) return s;
    switch (w.precondition.kind) {
        case Precondition::Kind::None: break;
        case Precondition::Kind::Exists:
            if (!doc.exists) return Status::error(Code::FailedPrecondition, w.document.text() + " does not exist");
            break;
        case Precondition::Kind::Missing:
            if (doc.exists) return Status::error(Code::FailedPrecondition, w.document.text() + " already exists");
            break;
        case Precondition::Kind::UpdatedAt:
            // Existence is tested too, because a deletion below leaves updateTime in place and the
            // times could still match.
            if (!doc.exists || doc.updateTime != w.precondition.updateTime)
                return Status::error(Code::FailedPrecondition, w.document.text() + " changed since it was read");
            break;
    }
    // Without a precondition, deleting a document that doesn't exist succeeds.
    if (w.remove) {
        doc.exists = false;
        doc.fields = Fields::object();
        return {};
    }
    if (!w.mask) {
        doc.fields = w.fields;
    } else {
        // A document that doesn't exist must not pass leftover fields on to the new one.
        if (!doc.exists) doc.fields = Fields::object();
        for (const FieldPath& path : *w.mask) {
            if (path.empty()) return Status::error(Code::InvalidArgument, "an empty field path");
            // A masked path with no value in the write is removed. With the mask a, b and the
            // fields {"a": 1}, {"a": 0, "b": 2, "c": 3} becomes {"a": 1, "c": 3}.
            if (const Fields* value = find(w.fields, path))
                slot(doc.fields, path) = *value;
            else
                erase(doc.fields, path);
        }
    }
    // Runs after the fields are written, so setting n to 5 and incrementing it by 2 in one write
    // gives 7.
    for (const Increment& inc : w.increments) {
        if (inc.field.empty()) return Status::error(Code::InvalidArgument, "an empty field path");
        Fields& at = slot(doc.fields, inc.field);
        // A missing field or one that isn't an integer counts as 0, so text incremented by 3
        // becomes 3.
        const std::int64_t before = at.is_number_integer() ? at.get<std::int64_t>() : 0;
        // Overflow needs both terms to have the same sign, so the sign of the increment tells
        // which end was passed.
        std::int64_t after = 0;
        // A sum past the int64 range stops at its end, as the service's increment does.
        if (__builtin_add_overflow(before, inc.by, &after))
            after = inc.by > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        at = after;
    }
    // Merges and bare increments create a missing document too, unless a precondition stopped them
    // above.
    doc.exists = true;
    return {};
}

}  // namespace store
