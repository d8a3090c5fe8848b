#pragma once

#include <QString>

#include "words/record_failure.h"
#include "words/said.h"

namespace words {

// Why the record could not be opened or written, with the path: "无法写入记录文件 PATH：REASON".
QString RecordFailureText(const RecordFailure& failure, Wording wording);

}  // namespace words
