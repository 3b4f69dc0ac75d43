// Filled by the statistics widget; keeps the EWO target buildable until then.
namespace { [[maybe_unused]] const int ewoPlaceholder = 0; }
