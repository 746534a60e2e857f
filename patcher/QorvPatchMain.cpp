// QorvPatch: the patch downloader.
int main() { return 0; }
