Attribute VB_Name = "ORDER01"
Option Explicit
