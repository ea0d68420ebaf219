#pragma once

#include <QString>

// The update document: a small text that looks like XML but is only searched for three tagged
// values. Nothing in it is decoded or trusted beyond being shown as text.
namespace UpdateDocument {
QString startTag(const QString& name); // "<name>"
QString endTag(const QString& name);   // "</name>"

// The text between the first start tag `name` and the next end tag, tags found without regard to
// letter case, not trimmed. Empty when either tag is missing.
QString taggedValue(const QString& document, const QString& name);

// The number at the start of a version field: spaces and tabs skipped, an optional sign, decimal
// digits; 0 when there are none.
qint64 leadingNumber(const QString& field);

// True when the first three "."-separated fields of `version` equal the three numbers exactly.
// There is no ordering: an older version is as different as a newer one.
bool isCurrent(const QString& version, int major, int minor, int bugFix);

// True when the "Free" value says "Yes" in any letter case.
bool isFree(const QString& freeValue);
} // namespace UpdateDocument
