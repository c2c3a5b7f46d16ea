// The command line of the table tool:
//   tablepack pack SRC.tsv OUT.bytes [--table NAME]
//   tablepack dump FILE.bytes [--table NAME | --schema SRC.tsv]
// The table name defaults to the file name without extension. Exit codes: 0 done,
// 1 bad data (each problem printed as "file:row:column: message"), 2 bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Tablepack {

int RunTablepack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Tablepack
