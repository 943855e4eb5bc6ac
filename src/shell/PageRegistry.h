#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The process-wide registry of pages, grouped in categories, from which the side panel's page list
// would let the user pick one. Touched on the message thread only.

using PageFactory = std::function<juce::Component*()>;

struct PageEntry
{
    juce::File notesFile;       // the page's notes file inside the resources folder
    PageFactory createPage;     // returns a new page that the caller owns
    bool nativeSurface = false; // wants the peer's own renderer, not covered by the side panel
};

struct PageCategory
{
    juce::String name;
    std::vector<PageEntry> pages;
};

// All categories, in registration order.
std::vector<PageCategory>& pageCategories();

// The category of that exact name; a new empty one is appended when there is none.
PageCategory& findOrAddCategory (const juce::String& name);

// Appends a page to its category; registers nothing when no resources folder is found.
void registerPage (PageFactory factory, const juce::String& relativePath,
                   const juce::String& category, bool nativeSurface);

// Registers the program's one page, the mapping editor.
void registerPages();
