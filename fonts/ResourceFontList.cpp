// The resource font list.
#include "fonts/ResourceFontList.h"

#include <mutex>

#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"
#include "fonts/Font.h"

namespace kx5 {

namespace {

// Keeps a singly linked list of fonts and one pointer to the selected node, all guarded by a
// single lock. Adding, removing and selecting go through Find, which compares lookup names and
// returns the link to change. The list owns a font once it is added, so removal and clearing
// destroy node and font together and drop a selection that would dangle.
struct Node {
    Font* font;
    Node* next;
};

// The list and the selection change under this lock; a font they hand out is the caller's to
// use until it removes it.
std::mutex gListLock;
Node* gHead = nullptr;
Node* gSelected = nullptr;

const char16_t* LookupName(const Font* font) {
    return NameOrEmpty(font->isTrueType ? font->secondName : font->familyName);
}

bool SameName(const char16_t* a, const char16_t* b) {
    using platform::WideLength;
    const size_t length = WideLength(a);
    if (WideLength(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Returns the link that points at the match, or the null link at the end, so appending and
// unlinking need no special case for the head: on an empty list it is &gHead. It takes no lock;
// the caller must hold gListLock, which is not recursive.
Node** Find(const char16_t* name) {
    Node** link = &gHead;
    while (*link && !SameName(LookupName((*link)->font), NameOrEmpty(name))) link = &(*link)->next;
    return link;
}

}  // namespace

bool AddResourceFont(Font* font, bool* duplicate) {
    std::lock_guard<std::mutex> lock(gListLock);
    Node** link = Find(LookupName(font));
    *duplicate = *link != nullptr;
    if (*duplicate) return false;
    Node* node = New<Node>();
    if (!node) return false;
    *node = {font, nullptr};
    *link = node;
    return true;
}

bool RemoveResourceFont(const char16_t* name) {
    std::lock_guard<std::mutex> lock(gListLock);
    // Worked out while the selected font is still alive, since the comparison reads it.
    const bool selected = gSelected && SameName(LookupName(gSelected->font), NameOrEmpty(name));
    Node** link = Find(name);
    Node* node = *link;
    if (!node) return false;
    *link = node->next;
    if (gSelected == node || selected) gSelected = nullptr;
    Delete(node->font);
    Delete(node);
    return true;
}

bool ResourceFontListIsEmpty() {
    std::lock_guard<std::mutex> lock(gListLock);
    return gHead == nullptr;
}

bool SelectResourceFont(const char16_t* name) {
    std::lock_guard<std::mutex> lock(gListLock);
    Node* node = *Find(name);
    if (node) gSelected = node;
    return node != nullptr;
}

Font* SelectedResourceFont() {
    std::lock_guard<std::mutex> lock(gListLock);
    return gSelected ? gSelected->font : nullptr;
}

void ClearResourceFonts() {
    std::lock_guard<std::mutex> lock(gListLock);
    while (gHead) {
        Node* node = gHead;
        gHead = node->next;
        Delete(node->font);
        Delete(node);
    }
    gSelected = nullptr;
}

}  // namespace kx5
