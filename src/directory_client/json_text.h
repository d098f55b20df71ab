#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace orgvizor {

// Request bodies are built as compact JSON text from fixed pieces, with members in the order the
// service expects. These helpers give the pieces.

// A text as a JSON string: quoted, with quotes, backslashes and control characters escaped.
QString JsonString(const QString& text);

// Field types of the record notation.
inline const QString kTypeText = QStringLiteral("\"Строка\"");
inline const QString kTypeBool = QStringLiteral("\"Логическое\"");
inline const QString kTypeInteger = QStringLiteral("\"Число целое\"");
inline const QString kTypeObject = QStringLiteral("\"JSON-объект\"");
inline const QString kTypeTextArray = QStringLiteral("{\"n\":\"Массив\",\"t\":\"Строка\"}");

// One field of a record: its name, its type (one of the kTypes) and its value as JSON text.
struct RecordField {
    QString name;
    QString type;
    QString value;
};

// {"d":[values],"s":[{"t":type,"n":name},...],"_type":"record","f":0}
QString RecordText(std::initializer_list<RecordField> fields);
QString RecordText(const QList<RecordField>& fields);

// The paging record: has-more, page size and page number.
QString NavigationText(bool hasMore, int pageSize, int page);

// The sorting recordset with one row (false, field, true) per field.
QString SortingText(const QStringList& fields);

// {"jsonrpc":"2.0","protocol":P,"method":"M","params":PARAMS,"id":1}
QString EnvelopeText(int protocol, const QString& method, const QString& params);

// A JSON array of texts.
QString JsonStringArray(const QStringList& texts);

// A request body in which only a company's identifier changes from call to call. `make` builds
// the body once, with a marker where the identifier goes; the body is kept as the pieces before
// and after it, so that each call joins three texts instead of building the JSON again. `make`
// must place the identifier as it is (not inside a JSON string), exactly once.
class BodyAroundId {
  public:
    explicit BodyAroundId(const std::function<QString(const QString& id)>& make);
    QString With(const QString& id) const { return before_ + id + after_; }

  private:
    QString before_;
    QString after_;
};

}  // namespace orgvizor
