// A module section loaded from a file: a counter that scripts share.
int counter = 0;

int Next()
{
    counter++;
    return counter;
}

int Recurse(int depth)
{
    return Recurse(depth + 1) + 1;
}
