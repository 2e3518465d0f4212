#pragma once

#include <QString>
#include <string_view>

// The texts the engine hands the window (its messages, notices, captions and list states, in
// GBK, always in the interface's own Chinese) as the window shows them: in the interface's
// language. The engine's texts are declared as the "EngineTexts" translation context in
// engine_texts.cpp; a text the engine composes around a name or a number is found through its
// template there ("本曲谱由 %1 编辑制作"), and the parts it fills in are shown as they are (or
// translated, when they are engine texts themselves). Anything else (a file name, a score's
// name, a server's own words) is shown unchanged. Any thread.
namespace tastoria {

QString engineText(const QString& text);
QString engineText(std::string_view gbkText);

} // namespace tastoria
