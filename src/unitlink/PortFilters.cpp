/*
 * Stateless tests on plain integers; the supported-unit and extender tests defer to the registry,
 * while the main unit's id is compared here.
 */
#include "unitlink/PortFilters.h"

#include "unitlink/ProductRegistry.h"

namespace NsTaldo
{
    bool supportedUnitFilter (int productId) { return isSupportedProductId (productId); }
    bool linkPortFilter (int portNumber)     { return portNumber == 4; }
    bool mainUnitFilter (int productId)      { return productId == 2057; }
    bool extenderFilter (int productId)      { return isExtenderProductId (productId); }
}
