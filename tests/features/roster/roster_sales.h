#pragma once

// The view the roster's demand query reads, over a table of the test's own sold lines ("site_id",
// "order_id", "sold_at_local"), kept to the sites the request may read as the service keeps it.

namespace brelvo::test {

inline constexpr const char* kRosterSalesSchema = R"(
    CREATE TABLE sale_item (site_id text, order_id text, sold_at_local timestamp);
    CREATE VIEW v_sale_item AS
        SELECT order_id, sold_at_local, sold_at_local::date AS sold_date FROM sale_item
        WHERE site_id = ANY (reporting.authorized_sites());
)";

}  // namespace brelvo::test
