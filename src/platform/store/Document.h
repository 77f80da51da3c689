#pragma once
// The records of the document store, shaped like Cloud Firestore's so a REST backend maps them one
// to one: a document is a map of fields addressed by (collection, id); a field holds an integer, a
// string or a map of fields. A write replaces a document (set), or only the fields its mask names
// (set with merge), then applies server-side increments; it may carry a precondition on the
// document. A commit is a list of writes applied all or none.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace store {

// Field values: JSON integers, strings and objects. Anything else (floats, bools, arrays, null) is
// refused by a commit with InvalidArgument, as the layout never holds it.
using Fields = nlohmann::json;

struct DocumentPath {
    std::string collection;
    std::string id;
    bool operator==(const DocumentPath&) const = default;
    std::string text() const { return collection + "/" + id; }
};

// One name per level of nesting; names may hold any characters (spaces, dots, digits).
using FieldPath = std::vector<std::string>;

struct Document {
    bool exists = false;
    Fields fields = Fields::object();
    // Changes with every write that touches the document; what a precondition compares.
    std::int64_t updateTime = 0;
};

struct Precondition {
    enum class Kind { None, Exists, Missing, UpdatedAt } kind = Kind::None;
    std::int64_t updateTime = 0;  // for UpdatedAt
    static Precondition missing() { return {Kind::Missing, 0}; }
    static Precondition updatedAt(std::int64_t t) { return {Kind::UpdatedAt, t}; }
};

struct Increment {
    FieldPath field;
    std::int64_t by = 1;
};

struct Write {
    DocumentPath document;
    Fields fields = Fields::object();
    // Null: the document becomes `fields` (plain set). Set: only these paths change (merge); a path
    // named here but missing from `fields` is deleted.
    std::optional<std::vector<FieldPath>> mask;
    // Applied after the fields, by the store: a missing or non-integer field starts from 0, missing
    // maps on the way are made.
    std::vector<Increment> increments;
    Precondition precondition;
    // The document goes (a missing one stays missing); such a write carries nothing else.
    bool remove = false;

    static Write set(DocumentPath document, Fields fields);
    static Write deletion(DocumentPath document);
    // Set with merge of all given fields: the mask is every leaf path of `fields`.
    static Write merge(DocumentPath document, Fields fields);
    Write& increment(FieldPath field, std::int64_t by = 1);
    Write& require(Precondition p);

    // The write as JSON and back (the outbox keeps writes this way); nullopt when malformed.
    nlohmann::json toJson() const;
    static std::optional<Write> fromJson(const nlohmann::json& json);
};

enum class Code {
    Ok,
    InvalidArgument,     // the write can never succeed: permanent
    FailedPrecondition,  // a precondition did not hold: permanent for that write
    PermissionDenied,    // permanent
    NotFound,            // permanent
    Aborted,             // a conflict; try again
    Unavailable,         // the service can't be reached; try again
    DeadlineExceeded,    // try again
    ResourceExhausted,   // try again later
    Internal,            // permanent (a fault of the store)
};

struct Status {
    Code code = Code::Ok;
    std::string message;
    bool ok() const { return code == Code::Ok; }
    // Worth sending again unchanged.
    bool transient() const {
        return code == Code::Aborted || code == Code::Unavailable || code == Code::DeadlineExceeded ||
               code == Code::ResourceExhausted;
    }
    static Status error(Code code, std::string message) { return {code, std::move(message)}; }
};

const char* codeName(Code code);

// Every leaf path of a map of fields (a nested empty map is a leaf: merging it makes the map).
std::vector<FieldPath> leafPaths(const Fields& fields);

// What every backend refuses before anything is applied: a path without a collection or an id,
// values the layout never holds, empty field paths. InvalidArgument, or Ok.
Status checkWrite(const Write& write);

// The same write applied to a document's fields (the embedded backend, and tests).
Status applyWrite(const Write& write, Document& document);

}  // namespace store
