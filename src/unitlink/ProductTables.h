#pragma once

#include <cstddef>

// The maker's products as the program knows them: the port-name patterns that identify a product
// from a MIDI port name, and the products' display names. Data only; ProductRegistry reads it.
namespace NsTaldo
{
    struct PortNamePattern
    {
        const char* pattern; // wildcard, matched ignoring case
        int productId;       // 2000: a name matching the pattern is no product of ours
    };

    struct ProductName
    {
        int productId;
        const char* name;
    };

    struct PortNameList
    {
        const PortNamePattern* rows;
        std::size_t size;
    };

    struct ProductNameTable
    {
        const ProductName* entries;
        std::size_t size;
    };

    // Ordered: the first matching row wins.
    PortNameList mainPortNamePatterns();
    PortNameList alternatePortNamePatterns();

    ProductNameTable mainProductNames();
    ProductNameTable alternateProductNames();
}
