/*
 * Starts a view with an all-zero rectangle and no port, until SetRect and SetPort replace them.
 */
#include "platform/rtas/PlugInView.h"

CPlugInView::CPlugInView() : m_rect{0, 0, 0, 0}, m_port(nullptr) {}

CPlugInView::~CPlugInView() = default;

CCustomView::CCustomView() : m_erased(0) {}

CCustomView::~CCustomView() = default;

void CCustomView::Paint() { ++m_erased; }
