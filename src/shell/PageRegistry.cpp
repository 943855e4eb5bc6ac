/*
 * Keeps the pages in one static list of categories; registerPage() resolves the notes file, finds
 * or appends the category and adds the entry there.
 */
#include "shell/PageRegistry.h"

#include "shell/MainCompFactory.h"
#include "shell/Resources.h"

std::vector<PageCategory>& pageCategories()
{
    static std::vector<PageCategory> categories;
    return categories;
}

PageCategory& findOrAddCategory (const juce::String& name)
{
    auto& categories = pageCategories();

    for (auto& category : categories)
        if (category.name == name)
            return category;

    // Appending may move the vector's elements, so references to categories obtained earlier must
    // not be used afterwards.
    categories.push_back ({ name, {} });
    return categories.back();
}

void registerPage (PageFactory factory, const juce::String& relativePath,
                   const juce::String& category, bool nativeSurface)
{
    auto folder = findResourcesFolderFrom (juce::File::getSpecialLocation (juce::File::currentApplicationFile));

    if (folder == juce::File())
        return;

    findOrAddCategory (category).pages.push_back ({ folder.getChildFile (relativePath), std::move (factory), nativeSurface });
}

void registerPages()
{
    // The factory runs when the page is opened, not at registration.
    registerPage ([] { return createMainComp(); }, "Controllers/TaldoM", "Controllers", false);
}
