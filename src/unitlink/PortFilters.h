#pragma once

#include <functional>

// Predicates that choose which units' ports to open or talk to: on a product id, or on a port number.
namespace NsTaldo
{
    using PortFilter = std::function<bool (int)>;

    bool supportedUnitFilter (int productId); // the Taldo-M or an extender
    bool linkPortFilter (int portNumber);     // port 4
    bool mainUnitFilter (int productId);      // the Taldo-M
    bool extenderFilter (int productId);      // an extender
}
