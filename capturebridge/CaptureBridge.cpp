// Word capture through an outside text-capture component; filled in with the
// capture bridge itself.
