// The public headers: the interface-word table, the entry-point types that
// the function tables hold, and agreement of the C and C++ views of every
// record that crosses a deliverable.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <vector>

#include "dravonix/drvo.h"
#include "dravonix/dvxplugin.h"

namespace test_headers {
extern "C" size_t dvx_c_layout(size_t* out, size_t room);

namespace {

TEST(InterfaceWord, LevelTable) {
  struct Row {
    uint32_t word;
    int level;
    bool extended;
  };
  const Row rows[] = {
      {DRVO_WORD_0110, DRVO_LEVEL_0110, false}, {DRVO_WORD_1010, DRVO_LEVEL_1010, false},
      {DRVO_WORD_1110, DRVO_LEVEL_1110, false}, {DRVO_WORD_1120, DRVO_LEVEL_1120, false},
      {DRVO_WORD_1130, DRVO_LEVEL_1130, false}, {DRVO_WORD_1140, DRVO_LEVEL_1140, false},
      {DRVO_WORD_1150, DRVO_LEVEL_1150, false}, {DRVO_WORD_1151, DRVO_LEVEL_1151, false},
      {DRVO_WORD_1160, DRVO_LEVEL_1160, false}, {DRVO_WORD_2010, DRVO_LEVEL_2010, true},
      {DRVO_WORD_2020, DRVO_LEVEL_2020, true},
  };
  const int expected_levels[] = {0, 1, 8, 3, 4, 5, 6, 8, 9, 100, 102};
  const uint32_t expected_words[] = {0x01100000, 0x10100000, 0x11100000, 0x11200000,
                                     0x11300000, 0x11400000, 0x11500000, 0x11510000,
                                     0x11600000, 0x20100000, 0x20200000};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].word, expected_words[i]);
    EXPECT_EQ(rows[i].level, expected_levels[i]);
    // Only the high 16 bits name a word; they alone choose the initialiser.
    EXPECT_EQ(rows[i].word & ~DRVO_WORD_SIGNIFICANT, 0u);
    EXPECT_EQ((rows[i].word & DRVO_WORD_FAMILY) == DRVO_WORD_EXTENDED, rows[i].extended);
    // No word yields levels 2 or 7.
    EXPECT_NE(rows[i].level, 2);
    EXPECT_NE(rows[i].level, 7);
  }
  EXPECT_EQ(DRVO_LEVEL_REFUSED, -1);
}

TEST(EntryPoints, MatchTheSlotsThatHoldThem) {
  // The stub stores resolved entries in DRVOFUNC and the engine stores the
  // unchecked ones; a prototype that drifted from its slot type would be
  // called through the wrong signature.
  static_assert(std::is_same_v<decltype(&drvoput), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&drvoget), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&drvomrge), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&kzr5chkp), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&kzr5chkg), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&kzr5chkm), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(&kzr5init), DrvoInitProc>);
  static_assert(std::is_same_v<decltype(&kzr5ex_init), DrvoInitProc>);
  static_assert(std::is_same_v<decltype(&drvoopen), DrvoInitProc>);
  static_assert(std::is_same_v<decltype(&kzr5term), DrvoTermProc>);
  static_assert(std::is_same_v<decltype(DRVOFUNC::put), DrvoRecordProc>);
  static_assert(std::is_same_v<decltype(DRVOFUNC::init), DrvoInitProc>);

  static_assert(std::is_same_v<decltype(&kzrfload), KzrfLoadProc>);
  static_assert(std::is_same_v<decltype(&kzrfdelete), KzrfDeleteProc>);
  static_assert(std::is_same_v<decltype(&kzrfopen), KzrfOpenProc>);
  static_assert(std::is_same_v<decltype(&kzrfclose), KzrfCloseProc>);
  static_assert(std::is_same_v<decltype(&kzrfclose_ucs2), KzrfCloseProc>);
  static_assert(std::is_same_v<decltype(&kzrfreadf), KzrfReadProc>);
  static_assert(std::is_same_v<decltype(&kzrfreadv), KzrfReadProc>);
  static_assert(std::is_same_v<decltype(&kzrfreadv_ucs2), KzrfReadProc>);
  static_assert(std::is_same_v<decltype(&kzrfwritef), KzrfWriteProc>);
  static_assert(std::is_same_v<decltype(&kzrfwritev), KzrfWriteProc>);
  static_assert(std::is_same_v<decltype(&kzrfstat), KzrfStatProc>);
  SUCCEED();
}

template <typename... T>
constexpr bool all_plain = ((std::is_standard_layout_v<T> && std::is_trivial_v<T>) && ...);

TEST(Records, ArePlainData) {
  // Callers and the engine zero-fill these records and the engine's context
  // begins with SortContextPublished: all must be plain standard-layout data.
  static_assert(all_plain<DRVOFUNC, DRVOREC, DRVOPRIM, DRVOPRIM_EX, DRVOKEY, KeyEntry, DVKANJI,
                          DRVOFILE, DRVOFILE_EX, DRVOOPT, DRVOOPT_EX, SelectionCondition,
                          ExSelectionCondition, ReconstructionItem, ExReconstructionItem,
                          SummationField, OutputListEntry, IndexDescription, DVINFILE_ATTR,
                          DVOUTFILE_ATTR, DVFILE_IDX, SortContextPublished, PluginAttributes,
                          PluginEntryTable, PluginStatusBlock, FileGroup, RecordInfo,
                          FileControlBlock, FileStatRecord, RunBlockDescriptor, BtrieveFileSpec,
                          IndexKeyDescription>);
  // A context that begins with the published part is reachable through the
  // request handle by name.
  struct Context {
    SortContextPublished published;
    int private_field;
  } ctx{};
  DRVOREC rec{};
  rec.request_handle = &ctx.published;
  ctx.published.header.result_code = 52;
  ctx.published.final_output_count = 5000000000ull;
  EXPECT_EQ(reinterpret_cast<void*>(rec.request_handle), reinterpret_cast<void*>(&ctx));
  EXPECT_EQ(rec.request_handle->header.result_code, 52);
  EXPECT_EQ(rec.request_handle->final_output_count, 5000000000ull);
}

TEST(Records, CAndCppSeeTheSameLayout) {
  const std::vector<size_t> cpp = {
      sizeof(DRVOFUNC),
      sizeof(DRVOREC),
      offsetof(DRVOREC, put_side_operations),
      sizeof(DRVOPRIM),
      sizeof(DRVOPRIM_EX),
      sizeof(KeyEntry),
      sizeof(DVKANJI),
      sizeof(DRVOFILE),
      sizeof(DRVOFILE_EX),
      sizeof(DRVOOPT),
      sizeof(DRVOOPT_EX),
      sizeof(SelectionCondition),
      sizeof(ExSelectionCondition),
      sizeof(ExReconstructionItem),
      sizeof(SortContextPublished),
      offsetof(SortContextPublished, cancel_requested),
      sizeof(PluginAttributes),
      sizeof(PluginEntryTable),
      sizeof(PluginStatusBlock),
      sizeof(FileGroup),
      offsetof(FileGroup, info),
      sizeof(RecordInfo),
      sizeof(FileControlBlock),
      offsetof(FileControlBlock, handle),
      offsetof(FileControlBlock, mf_offset),
      sizeof(((FileControlBlock *)0)->mf_offset),
      sizeof(FileStatRecord),
      sizeof(RunBlockDescriptor),
      sizeof(BtrieveFileSpec),
      sizeof(IndexKeyDescriptionItem),
  };
  std::vector<size_t> c(cpp.size() + 1, 0);
  ASSERT_EQ(dvx_c_layout(c.data(), c.size()), cpp.size());
  c.resize(cpp.size());
  EXPECT_EQ(c, cpp);
  // The classic part of DRVOREC ends where the extended words begin.
  EXPECT_EQ(offsetof(DRVOREC, put_side_operations), size_t{DRVOREC_CLASSIC_SIZE});
}

}  // namespace
}  // namespace test_headers
