// The viewer's document tree: where each entry of the configuration file
// lands by its level, which entries are refused or dropped, the cleaning
// after reading, and the kinds and images documents get from their paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/doc_tree.h"
#include "viewer/viewer_texts.h"

namespace test_doc_tree {
namespace {

// One entry as the configuration file would close it.
struct Closed {
  // Documents are made as kKindOther; linking them into the tree is what turns a PDF path into
  // kKindPdf.
  DocKind kind;
  const char* name;
  int level;         // folders
  const char* path;  // documents
};

Closed folder(const char* name, int level) { return {kKindFolder, name, level, ""}; }
Closed document(const char* name, const char* path) { return {kKindOther, name, 0, path}; }

// The tree as text: "A[x,B[y]],z".
std::string show(const DocEntry* first) {
  // Folders get brackets even when they are empty, so "B[]" is a folder and "B" a document.
  std::string out;
  for (const DocEntry* e = first; e != nullptr; e = e->next_sibling) {
    if (!out.empty()) out += ",";
    out += e->name;
    if (e->kind == kKindFolder) out += "[" + show(e->first_child) + "]";
  }
  return out;
}

// Links the entries in order; answers the tree as text and the messages
// of refused entries ("-" for a dropped one).
std::string link_all(DocTree& tree, const std::vector<Closed>& entries, std::vector<std::string>* outcomes) {
  for (const Closed& c : entries) {
    DocEntry* e = tree.make(c.kind);
    e->name = c.name;
    e->level = c.level;
    e->path = c.path;
    const char* message = nullptr;
    // An entry that is not linked stays with the caller, which has to destroy it. The message is
    // read only for a refused entry; a dropped one is noted as "-".
    switch (tree.link_into_tree(e, &message)) {
      case LinkResult::kLinked:
        break;
      case LinkResult::kDropped:
        outcomes->push_back("-");
        tree.destroy(e);
        break;
      case LinkResult::kRefused:
        outcomes->push_back(message);
        tree.destroy(e);
        break;
    }
  }
  return show(tree.root());
}

TEST(DocTree, EntriesLandByTheirLevels) {
  using namespace viewer_text;
  // In the case of the deepest last folder, D has level 2 and lands beside B under A, and x then
  // goes into D, not into C, because D is now the last folder on the way down. A level-3 folder is
  // refused with a message when the level-1 folder is empty, but dropped silently when that folder
  // holds only a document.
  struct Case {
    const char* name;
    std::vector<Closed> entries;
    const char* tree;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"a folder holding a document", {folder("A", 1), document("x", "/p/doc/x.pdf")}, "A[x]", {}},
      {"documents after a top document stay at the top",
       {document("s", "/p/s.htm"), document("t", "/p/t.htm"), folder("A", 1), document("u", "/p/u.htm")},
       "s,t,A[u]", {}},
      {"a document goes into the deepest last folder",
       {folder("A", 1), folder("B", 2), folder("C", 3), folder("D", 2), document("x", "/p/x")},
       "A[B[C[]],D[x]]", {}},
      {"a folder goes under the last folder one level up",
       {folder("A", 1), document("a", "/p/a"), folder("B", 2), document("b", "/p/b"), folder("C", 3),
        document("c", "/p/c"), folder("D", 2), folder("E", 1), folder("F", 2)},
       "A[a,B[b,C[c]],D[]],E[F[]]", {}},
      {"level 3 after an empty level-1 folder", {folder("A", 1), folder("C", 3)}, "A[]", {kFolderStructure}},
      {"level 2 with only documents at the top", {document("s", "/p/s"), folder("B", 2)}, "s", {"-"}},
      {"level 3 where the search runs out of folders",
       {folder("A", 1), document("a", "/p/a"), folder("C", 3)}, "A[a]", {"-"}},
      {"the first entry is the root whatever its level", {folder("Z", 4), document("z", "/p/z")}, "Z[z]", {}},
      {"a folder without a level", {folder("A", 0)}, "", {kFolderIncomplete}},
      {"a folder without a name", {folder("", 1)}, "", {kFolderIncomplete}},
      {"a document without a path", {folder("A", 1), document("x", "")}, "A[]", {kDocumentIncomplete}},
      {"a document without a name", {document("", "/p/x")}, "", {kDocumentIncomplete}},
  };
  // Each case needs a tree of its own, because the first entry linked becomes the root whatever
  // its level.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocTree tree;
    std::vector<std::string> outcomes;
    EXPECT_EQ(link_all(tree, c.entries, &outcomes), c.tree);
    EXPECT_EQ(outcomes, c.outcomes);
  }
}

TEST(DocTree, PdfByTheTextAfterTheLastPoint) {
  // The first three letters after the point decide, without regard to case: "PDFa" counts as PDF,
  // "pd" is too short.
  struct Case {
    const char* path;
    int kind;
  } cases[] = {
      {"/p/doc/x.pdf", kKindPdf}, {"/p/x.PDFa", kKindPdf}, {"/p/x.pd", kKindOther},
      {"/p/x", kKindOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DocTree tree;
    DocEntry* e = tree.make(kKindOther);
    e->name = "x";
    e->path = c.path;
    const char* message = nullptr;
    ASSERT_EQ(tree.link_into_tree(e, &message), LinkResult::kLinked);
    EXPECT_EQ(e->kind, c.kind);
  }
}

TEST(DocTree, TopDocumentsGetLevelOne) {
  DocTree tree;
  std::vector<std::string> outcomes;
  link_all(tree, {document("s", "/p/s"), document("t", "/p/t")}, &outcomes);
  // The helper hands documents over with level 0, so the 1 found here was set while linking.
  EXPECT_EQ(tree.root()->next_sibling->level, 1);
}

TEST(DocTree, CleaningRemovesEmptyFoldersBottomUp) {
  DocTree tree;
  std::vector<std::string> outcomes;
  // E is empty; F's only subfolder G is empty; H's document loses its path.
  link_all(tree,
           {folder("E", 1), folder("A", 1), document("a", "/p/a"), folder("F", 1), folder("G", 2),
            folder("H", 1), document("h", "/p/h")},
           &outcomes);
  ASSERT_EQ(show(tree.root()), "E[],A[a],F[G[]],H[h]");
  // H's document was linked last and has nothing after it, so it is the last entry in pre-order.
  // Its path is cleared here because linking would have refused a document without one.
  tree.preorder().back()->path.clear();
  tree.clean();
  // Children have to go before their parents are judged: removing G leaves F empty, and removing
  // the document without a path leaves H empty, so both folders go as well.
  EXPECT_EQ(show(tree.root()), "A[a]");
  EXPECT_EQ(tree.root()->name, "A");  // the root moved on
  // E was the root and the left neighbour of A, so its removal has to move the root and also clear
  // A's link back.
  EXPECT_EQ(tree.root()->prev_sibling, nullptr);
  EXPECT_EQ(tree.size(), 2u);
}

TEST(DocTree, PreorderVisitsParentsFirst) {
  DocTree tree;
  std::vector<std::string> outcomes;
  link_all(tree, {folder("A", 1), folder("B", 2), document("b", "/p/b"), folder("C", 2), document("c", "/p/c"),
                  folder("D", 1), document("d", "/p/d")},
           &outcomes);
  std::string names;
  for (const DocEntry* e : tree.preorder()) names += e->name;
  // A folder comes before its contents, and its whole subtree before its next sibling: B and b are
  // finished before C begins.
  EXPECT_EQ(names, "ABbCcDd");
}

TEST(DocTree, KindsFromPaths) {
  // The second column is the kind the document has before the call. An extension beginning with h
  // that is neither chm nor hlp keeps that kind, so "hta" stays PDF, while "doc", a number or no
  // extension resets it to kKindOther. A point at the very start of the path does not begin an
  // extension.
  struct Case {
    const char* path;
    int current;
    int kind;
  } cases[] = {
      {"/p/a.chm", kKindOther, kKindHtmlHelp}, {"/p/a.HLP", kKindOther, kKindWinHelp},
      {"/p/a.Pdf", kKindOther, kKindPdf},      {"/p/a.txt", kKindOther, kKindText},
      {"/p/a.htm", kKindOther, kKindOther},    {"/p/a.hta", kKindPdf, kKindPdf},  // begins with h: kept
      {"/p/a.pdfx", kKindPdf, kKindPdf},       {"/p/a.doc", kKindPdf, kKindOther},
      {"/p/a.1", kKindText, kKindOther},       {"/p/readme", kKindPdf, kKindOther},
      {".pdf", kKindPdf, kKindOther},          {"/p/a.", kKindText, kKindOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(kind_from_path(c.path, c.current), c.kind);
  }
}

TEST(DocTree, ImagesFromPaths) {
  // The index for hlp is left unset on purpose: "/p/a.hlp" then gets 2, the same image as an
  // unknown extension. Here the whole extension has to match, so "html5" gets 2 as well although
  // "HTML" gets 5.
  ImageIndexes images;
  images.pdf = 3;
  images.txt = 4;
  images.htm = 5;
  images.chm = 6;  // no icon for hlp
  struct Case {
    const char* path;
    int image;
  } cases[] = {
      {"/p/a.htm", 5}, {"/p/a.HTML", 5}, {"/p/a.pdf", 3}, {"/p/a.TXT", 4}, {"/p/a.chm", 6},
      {"/p/a.hlp", 2}, {"/p/a.doc", 2},  {"/p/a", 2},     {"/p/a.html5", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(image_for_path(c.path, images), c.image);
  }
}

}  // namespace
}  // namespace test_doc_tree
