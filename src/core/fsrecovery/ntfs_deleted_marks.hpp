#pragma once

#include <stop_token>

#include "fsrecovery/ntfs_entry_table.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// A recovery log that ends with the entry table keeps its six columns, not whether each file's
// record was still in use. After loading such a log, the marks are read again from the record
// headers, as the scan read them: a row whose sector holds a FILE record not in use is marked
// deleted. Rows of index entries, and records that cannot be read, keep their mark. `volume`
// may start anywhere before the records; row sectors are absolute.
void readNtfsDeletedMarks(NtfsEntryTable& table, storage::Volume& volume,
                          std::stop_token stop = {});

}  // namespace quendrix::fsrecovery
