#pragma once

#include "text/gbk.h"

#include <QString>
#include <string>
#include <string_view>

// The edge between the engine's GBK text and the widgets' QStrings.
namespace tastoria {

inline QString fromGbk(std::string_view gbkText) {
    return QString::fromStdString(gbkToUtf8(gbkText));
}

inline std::string toGbk(const QString& text) {
    return utf8ToGbk(text.toStdString());
}

} // namespace tastoria
