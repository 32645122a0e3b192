#pragma once
// The input packet store of a packets-mode run, read in passes instead of held: one streaming
// pass checks the format and decodes every record into its view, keeping per record only the
// view and where the record lies in the file; later the recorder reads the selected object's raw
// motion back at those offsets, and the splice copies the file to the output store with the post
// rows written over the motion bytes (splice.h). The file stays open throughout, so the passes
// read the same file even if its name is replaced meanwhile.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/packet_store_scanner.h"
#include "clipwright/pipeline/record_source.h"

namespace clipwright {

class InputStore final : public RecordSource {
 public:
  // Reads the store at path once. Returns 0, or -1 after report_error() for a store that
  // read_packet_store would refuse (or an interrupt). A record that does not decode does not fail
  // the scan: read_packet_store would have accepted the store, so the failure is kept for
  // check_decoded() and the rest of the store is still checked.
  int scan(const std::string& path);
  // Reports the first record that failed to decode, as decode_all_messages would, and returns -1;
  // 0 when every record decoded.
  int check_decoded() const;

  const std::string& path() const { return scanner_.path(); }
  uint64_t file_size() const { return scanner_.file_size(); }
  int fd() const { return scanner_.fd(); }
  // One view per record, in record order (after a successful scan and check_decoded()).
  const std::vector<ObjsFrameView>& views() const { return views_; }
  // File offset of record i's first byte.
  uint64_t record_offset(size_t i) const { return offsets_[i]; }

  size_t size() const override { return offsets_.size(); }
  size_t record_size(size_t i) const override { return lengths_[i]; }
  // Reads the bytes back from the file; "[clipwright] short read: %s" when they are gone.
  bool copy(size_t i, size_t offset, size_t length, void* out) const override;

 private:
  PacketStoreScanner scanner_;
  std::vector<uint64_t> offsets_;
  std::vector<uint32_t> lengths_;
  std::vector<ObjsFrameView> views_;
  bool decode_failed_ = false;
  size_t failed_record_ = 0;
  DecodeFailure failure_;
};

}  // namespace clipwright
